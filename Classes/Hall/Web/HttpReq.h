#pragma once
// The web requests of the hall: an HTTP POST of a form body to the web root,
//   "action=<name>&<parameters>&ver=<version code>&channel=<channel code>"
// ("action=<name>&ver=…&channel=…" when there are none), tagged with the action
// name, connect time-out 15 s and read time-out 30 s. One sender per action;
// each takes the screen that gets the answer (its onHttpRequestCompleted, only
// while it is alive) and the values the action carries. "userid" and
// "password" are the signed-in player's id and password digest from the hall
// globals; every URL is g_szHomePage unless given. A sender returns the
// request's id, 0 when it could not be sent (no web root).
//
// Answers of the actions that replace what a screen shows (room server, room
// lists, profile, treasure, notes and the like) reach the screen only for its
// latest request of that action (CURLRequestDelegate).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Engine/HttpClient.h"
#include "Engine/Texture.h"
#include "Hall/Web/WebParams.h"

class CURLRequestDelegate;

class HttpReq {
public:
    static constexpr int kConnectTimeoutSeconds = 15;
    static constexpr int kReadTimeoutSeconds = 30;
    // The time-outs of every sender that takes none (15 s and 30 s unless set,
    // e.g. shorter by a test).
    struct Timeouts {
        int connectMs = kConnectTimeoutSeconds * 1000;
        int readMs = kReadTimeoutSeconds * 1000;
    };
    static void SetDefaultTimeouts(const Timeouts& timeouts);
    static Timeouts DefaultTimeouts();

    using Callback = std::function<void(engine::HttpClient*, const engine::HttpResponse&)>;
    // Who gets an answer: the callback runs on the main thread while the guard is alive.
    struct Target {
        engine::LifeGuard owner;
        Callback done;
    };
    // The screen's onHttpRequestCompleted, guarded by the screen; for an action
    // answered "latest only", only the screen's last request of it is answered.
    static Target To(CURLRequestDelegate* pOwner, std::string_view action = {});

    // The shared HTTP client; answers come through the engine's main-thread queue.
    static engine::HttpClient& Client();

    // The form body of an action; `params` may be null or empty.
    static std::string BuildBody(std::string_view action, const WebParams* params);
    static bool IsLatestOnly(std::string_view action);
    // The host's version and channel codes every request carries.
    static int VersionCode();
    static int ChannelCode();

    // --- the frame
    static uint64_t SendRequest(const Target& target, const std::string& url,
                                std::string_view action, const WebParams* params,
                                int connectTimeoutSeconds, int readTimeoutSeconds);
    // The same; kept for the feedback sender (bodies have no size limit).
    static uint64_t SendRequestEx(const Target& target, const std::string& url,
                                  std::string_view action, const WebParams* params,
                                  int connectTimeoutSeconds, int readTimeoutSeconds);
    // To g_szHomePage with 15/30 s.
    static uint64_t SendFormatRequest(CURLRequestDelegate* pOwner, std::string_view action,
                                      const WebParams& params);
    static uint64_t SendFormatRequestEx(CURLRequestDelegate* pOwner, const std::string& url,
                                        std::string_view action, int connectTimeoutSeconds,
                                        int readTimeoutSeconds, const WebParams& params);
    // An action without parameters.
    static uint64_t SendPlainRequest(CURLRequestDelegate* pOwner, std::string_view action);

    // --- start-up and account
    static uint64_t sendCheckUpdateRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendRegisterRequest(CURLRequestDelegate* pOwner, const std::string& account,
                                        const std::string& nickname, const std::string& digest,
                                        int faceId, int gender, const std::string& uuid);
    static uint64_t sendLoginRequest(CURLRequestDelegate* pOwner, const std::string& account,
                                     const std::string& digest, const std::string& uuid);
    static uint64_t sendAutoLoginRequest(CURLRequestDelegate* pOwner, const std::string& account,
                                         const std::string& digest, const std::string& uuid);
    static uint64_t sendRefreshUserInfoRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendGetSelfInfoRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendGetUserInfoRequest(CURLRequestDelegate* pOwner, int userId);
    static uint64_t sendChangeSelfInfoRequest(CURLRequestDelegate* pOwner,
                                              const std::string& nickname, int gender,
                                              const std::string& phone);
    static uint64_t sendChangeAvatarRequest(CURLRequestDelegate* pOwner, int faceId);
    // The new password goes out as its digest, like every password.
    static uint64_t sendChangeSafeRequest(CURLRequestDelegate* pOwner,
                                          const std::string& newPassword, const std::string& email,
                                          const std::string& phone);
    static uint64_t sendViewPhoneRequest(CURLRequestDelegate* pOwner, int targetId);

    // --- rooms and arena
    static uint64_t sendGetServersRequest(CURLRequestDelegate* pOwner, int gameKind);
    static uint64_t sendGetMatchListRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendServerIPRequest(CURLRequestDelegate* pOwner, int gameKind, int roomType);
    static uint64_t sendGetEducateIPRequest(CURLRequestDelegate* pOwner, int kindId);
    // "score" is the gold text g_pszUserGold.
    static uint64_t sendQuickStartGameRequest(CURLRequestDelegate* pOwner, int gameKind);
    static uint64_t sendGetRunningMatchRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendJoinMatchRequest(CURLRequestDelegate* pOwner, int matchId);
    static uint64_t sendFinishMatchRequest(CURLRequestDelegate* pOwner, int matchId);
    static uint64_t sendContinueMatchRequest(CURLRequestDelegate* pOwner, int matchId);

    // --- table
    static uint64_t sendTableUserRequest(CURLRequestDelegate* pOwner, unsigned userId);
    static uint64_t sendTimesCardCountRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendGiftRequest(CURLRequestDelegate* pOwner, int receiverId, int giftId,
                                    int preAction);

    // --- treasure, shop, props
    static uint64_t sendGetTreasureInfoRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendGetVipInfoRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendBuyPropByDiamondRequest(CURLRequestDelegate* pOwner, int propId,
                                                int preAction);
    static uint64_t sendGetPropCountRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendUsePropRequest(CURLRequestDelegate* pOwner, int propId);
    static uint64_t sendDiscardPropRequest(CURLRequestDelegate* pOwner, int propId);
    static uint64_t sendGiftBagInfoRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendGetGiftBagRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendBuyGiftBagRequest(CURLRequestDelegate* pOwner, int id);

    // --- notes and banner
    static uint64_t sendGetNoteRequest(CURLRequestDelegate* pOwner, int noticeId, int broadcastId);
    static uint64_t sendGetTipsRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendGetNoticeRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendGetServerTimeRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendGetNotificationConfigRequest(CURLRequestDelegate* pOwner);

    // --- sign-in, lottery, tasks
    static uint64_t sendGetSignInfoRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendSignInRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendGetSpinRecordRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendGetMySpinRecordRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendRunSpinRequest(CURLRequestDelegate* pOwner, int count);
    static uint64_t sendGetTaskInfoRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendRefreshTaskRequest(CURLRequestDelegate* pOwner, int taskType, int taskId);
    static uint64_t sendGetTaskPrizeRequest(CURLRequestDelegate* pOwner, int taskType, int taskId);

    // --- rankings
    static uint64_t sendGetRankListRequest(CURLRequestDelegate* pOwner, int type);
    static uint64_t sendGetRankingListRequest(CURLRequestDelegate* pOwner, int type, int period,
                                              int kindId, int running, int matchId);
    static uint64_t sendCheckRankListPrizeRequest(CURLRequestDelegate* pOwner, int type, int period,
                                                  int kindId);
    static uint64_t sendGetRankListPrizeRequest(CURLRequestDelegate* pOwner, int id,
                                                const std::string& phone,
                                                const std::string& address);

    // --- exchange, redeem codes, feedback, activities
    static uint64_t sendFeedbackRequest(CURLRequestDelegate* pOwner, const std::string& contact,
                                        const std::string& text);
    static uint64_t sendExchangeActivationCodeRequest(CURLRequestDelegate* pOwner,
                                                      const std::string& code);
    static uint64_t sendExchangeCostRequest(CURLRequestDelegate* pOwner, int cost,
                                            const std::string& phone);
    static uint64_t sendExchangeGoodsRequest(CURLRequestDelegate* pOwner, int id,
                                             const std::string& phone, const std::string& address);
    static uint64_t sendExchangeMoneyPieceRequest(CURLRequestDelegate* pOwner, int gold, int piece);
    static uint64_t sendGetExchangeListRequest(CURLRequestDelegate* pOwner, int propId);
    static uint64_t sendGetExchangeRecordRequest(CURLRequestDelegate* pOwner);
    static uint64_t sendGetActiveInfoRequest(CURLRequestDelegate* pOwner, int id);

    // --- mail
    static uint64_t sendGetUserEmailRequest(CURLRequestDelegate* pOwner, int lastMaxId);
    static uint64_t sendUpdateUserEmailRequest(CURLRequestDelegate* pOwner, int emailId, int type);
    static uint64_t sendGetEmailAttachRequest(CURLRequestDelegate* pOwner, int emailId);

    // --- avatars: POST with an empty body to <url>avatar/<id>.png, tagged with
    // the user id in decimal.
    static uint64_t sendGetAvatarRequest(const Target& target, const std::string& url, int userId);
    // A prepared request with the default time-outs (the scripts' raw requests).
    static uint64_t Post(const Target& target, engine::HttpRequest request);
    // The body of an answered avatar request is a picture (not an error page).
    static bool IsAvatarPicture(const engine::HttpResponse& response);
    // The picture of an answered avatar request, kept in the texture cache as
    // "avatar/<id>", and the user id from its tag; null when the answer is no
    // picture or the tag no id.
    static engine::TexturePtr AcceptAvatar(const engine::HttpResponse& response, int& userId);

private:
    static uint64_t SendWith(const Target& target, const std::string& url, std::string_view action,
                             const WebParams* params, const Timeouts& timeouts);
};
