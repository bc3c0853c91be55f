// One sender per web action: the parameters in the order and with the names
// the web service reads.

#include "Global/JUtility.h"
#include "Hall/HallGlobals.h"
#include "Hall/Web/HttpReq.h"

namespace {
using P = WebParams;

// Common way out for the senders with parameters: web root, default time-outs, reply to pOwner.
// The action text has three uses, as the "action" field, as the response tag and as the key for
// the latest-only check, so renaming one touches all three. The parameters are turned into text
// before the call returns, so passing a temporary is fine.
uint64_t Send(CURLRequestDelegate* const pOwner, const char* const action, const P& params) {
    return HttpReq::SendFormatRequest(pOwner, action, params);
}

// The actions that carry only the player's id and digest.
uint64_t SendForPlayer(CURLRequestDelegate* const pOwner, const char* const action) {
    // The id and digest are read at the moment of sending, so the player must be signed in by
    // then.
    return Send(pOwner, action, P().userID().digest());
}
}  // namespace

// --- start-up and account

uint64_t HttpReq::sendCheckUpdateRequest(CURLRequestDelegate* const pOwner) {
    // No player fields go along, so the body tells the service just the action, "ver" and
    // "channel".
    return SendPlainRequest(pOwner, "check_update");
}

uint64_t HttpReq::sendRegisterRequest(CURLRequestDelegate* const pOwner, const std::string& account,
                                      const std::string& nickname, const std::string& digest,
                                      const int faceId, const int gender, const std::string& uuid) {
    // The digest goes out as it was given, so the caller hashes the password first, unlike in
    // sendChangeSafeRequest. The account data comes from the arguments and not from the hall
    // globals, which describe a player already signed in.
    return Send(pOwner, "reg",
                P().add("username", account)
                    .add("nickname", nickname)
                    .add("password", digest)
                    .add("faceid", faceId)
                    .add("gender", gender)
                    .add("UUID", uuid));
}

uint64_t HttpReq::sendLoginRequest(CURLRequestDelegate* const pOwner, const std::string& account,
                                   const std::string& digest, const std::string& uuid) {
    // Takes the digest, not the typed password; nothing is hashed on the way.
    return Send(pOwner, "login",
                P().add("username", account).add("password", digest).add("UUID", uuid));
}

uint64_t HttpReq::sendAutoLoginRequest(CURLRequestDelegate* const pOwner,
                                       const std::string& account, const std::string& digest,
                                       const std::string& uuid) {
    // Same fields as "login". The separate action name also gives the reply its own tag, so a
    // screen can tell the two kinds of sign-in apart.
    return Send(pOwner, "autologin",
                P().add("username", account).add("password", digest).add("UUID", uuid));
}

uint64_t HttpReq::sendRefreshUserInfoRequest(CURLRequestDelegate* const pOwner) {
    // Identifies the player by account name instead of id, so userID() is not used; both values
    // come from the globals at the time of sending.
    return Send(pOwner, "refresh_userinfo",
                P().add("username", g_pszUserAccount).add("password", g_pszUserPassword));
}

uint64_t HttpReq::sendGetSelfInfoRequest(CURLRequestDelegate* const pOwner) {
    // A latest-only action: asked twice in a row, the screen gets just the second reply.
    return SendForPlayer(pOwner, "get_selfinfo");
}

uint64_t HttpReq::sendGetUserInfoRequest(CURLRequestDelegate* const pOwner, const int userId) {
    // Here "userid" is the player being looked up, not the one signed in. Adding userID() to the
    // chain would put a second "userid" into the body.
    return Send(pOwner, "get_userinfo", P().add("userid", userId));
}

uint64_t HttpReq::sendChangeSelfInfoRequest(CURLRequestDelegate* const pOwner,
                                            const std::string& nickname, const int gender,
                                            const std::string& phone) {
    // Nickname, gender and phone all go out on each call, so a caller changing just one of them
    // still has to supply the other two.
    return Send(
        pOwner, "change_self_info",
        P().userID().digest().add("nickname", nickname).add("gender", gender).add("phone", phone));
}

uint64_t HttpReq::sendChangeAvatarRequest(CURLRequestDelegate* const pOwner, const int faceId) {
    // The face id uses the same "faceid" key as registration.
    return Send(pOwner, "change_avatar", P().userID().digest().add("faceid", faceId));
}

uint64_t HttpReq::sendChangeSafeRequest(CURLRequestDelegate* const pOwner,
                                        const std::string& newPassword, const std::string& email,
                                        const std::string& phone) {
    // Pass the new password as typed: it is hashed here, and a digest given instead would be
    // hashed twice. digest() adds the current password's digest under "password", next to the new
    // one under "newpass".
    return Send(pOwner, "change_safe",
                P().userID()
                    .digest()
                    .add("newpass", JUtility::md5(newPassword))
                    .add("email", email)
                    .add("phone", phone));
}

uint64_t HttpReq::sendViewPhoneRequest(CURLRequestDelegate* const pOwner, const int targetId) {
    // Two ids travel together: "userid" is the player who asks, "targetid" the one asked about.
    return Send(pOwner, "view_phone", P().userID().digest().add("targetid", targetId));
}

// --- rooms and arena

uint64_t HttpReq::sendGetServersRequest(CURLRequestDelegate* const pOwner, const int gameKind) {
    // A latest-only action keyed on its name alone: after a switch from one gameKind to another,
    // the reply for the first is dropped.
    return Send(pOwner, "get_servers", P().add("nolaizi", gameKind).userID());
}

uint64_t HttpReq::sendGetMatchListRequest(CURLRequestDelegate* const pOwner) {
    return Send(pOwner, "get_match_list", P().userID());
}

uint64_t HttpReq::sendServerIPRequest(CURLRequestDelegate* const pOwner, const int gameKind,
                                      const int roomType) {
    // Latest-only across all rooms: a request for roomType 1 followed by one for roomType 2
    // delivers just the second reply, so the screen does not act on the room chosen first.
    return Send(pOwner, "get_server_ip",
                P().userID().add("nolaizi", gameKind).add("type", roomType));
}

uint64_t HttpReq::sendGetEducateIPRequest(CURLRequestDelegate* const pOwner, const int kindId) {
    // Unlike get_server_ip this action is not latest-only, so two quick requests bring two
    // replies, and the tag does not say which kindId each belongs to.
    return Send(pOwner, "get_educate_ip", P().userID().add("kindid", kindId));
}

uint64_t HttpReq::sendQuickStartGameRequest(CURLRequestDelegate* const pOwner, const int gameKind) {
    // The gold is sent as the text held in the global at this moment, without conversion to a
    // number.
    return Send(pOwner, "quick_start_game",
                P().userID().add("nolaizi", gameKind).add("score", g_pszUserGold));
}

uint64_t HttpReq::sendGetRunningMatchRequest(CURLRequestDelegate* const pOwner) {
    // Latest-only, and sent with the id but no digest.
    return Send(pOwner, "get_running_match", P().userID());
}

uint64_t HttpReq::sendJoinMatchRequest(CURLRequestDelegate* const pOwner, const int matchId) {
    // Each join gets its own reply. The tag holds just "join_match", so the match id has to be
    // remembered by the screen or found in the body.
    return Send(pOwner, "join_match", P().userID().digest().add("matchid", matchId));
}

uint64_t HttpReq::sendFinishMatchRequest(CURLRequestDelegate* const pOwner, const int matchId) {
    // Differs from joining in the action name alone; that name is also what separates the two
    // replies.
    return Send(pOwner, "finish_match", P().userID().digest().add("matchid", matchId));
}

uint64_t HttpReq::sendContinueMatchRequest(CURLRequestDelegate* const pOwner, const int matchId) {
    // Latest-only, unlike joining and finishing: continuing match 7 and then match 9 delivers the
    // reply for 9 alone.
    return Send(pOwner, "continue_match", P().userID().digest().add("matchid", matchId));
}

// --- table

uint64_t HttpReq::sendTableUserRequest(CURLRequestDelegate* const pOwner, const unsigned userId) {
    // Another player's id goes under "userid", as in get_userinfo, and no digest is sent.
    return Send(pOwner, "tableuser", P().add("userid", userId));
}

uint64_t HttpReq::sendTimesCardCountRequest(CURLRequestDelegate* const pOwner) {
    return SendForPlayer(pOwner, "times_card_count");
}

uint64_t HttpReq::sendGiftRequest(CURLRequestDelegate* const pOwner, const int receiverId,
                                  const int giftId, const int preAction) {
    // The signed-in player goes out as "senderid", so the id is added by hand in place of
    // userID(), and digest() follows on its own. The keys, "recieverid" included, are sent letter
    // for letter; changing the spelling here would change the field the service looks for.
    return Send(pOwner, "sendgift",
                P().add("senderid", g_pszUserID)
                    .add("sendername", g_pszUserNickName)
                    .digest()
                    .add("recieverid", receiverId)
                    .add("id", giftId)
                    .add("preAction", preAction));
}

// --- treasure, shop, props

uint64_t HttpReq::sendGetTreasureInfoRequest(CURLRequestDelegate* const pOwner) {
    // Latest-only, so an older treasure reply cannot overwrite a newer one on the screen.
    return SendForPlayer(pOwner, "get_treasure_info");
}

uint64_t HttpReq::sendGetVipInfoRequest(CURLRequestDelegate* const pOwner) {
    return SendForPlayer(pOwner, "get_vip_info");
}

uint64_t HttpReq::sendBuyPropByDiamondRequest(CURLRequestDelegate* const pOwner, const int propId,
                                              const int preAction) {
    // Not latest-only: two purchases in a row each report back, where dropping the first reply
    // would hide its outcome from the screen.
    return Send(pOwner, "diamondbuy",
                P().userID().digest().add("id", propId).add("preAction", preAction));
}

uint64_t HttpReq::sendGetPropCountRequest(CURLRequestDelegate* const pOwner) {
    // Latest-only, so counts asked for before a prop was used do not replace those asked for
    // afterwards.
    return SendForPlayer(pOwner, "user_prop_count");
}

uint64_t HttpReq::sendUsePropRequest(CURLRequestDelegate* const pOwner, const int propId) {
    // The prop id travels under the general key "id".
    return Send(pOwner, "useprop", P().userID().digest().add("id", propId));
}

uint64_t HttpReq::sendDiscardPropRequest(CURLRequestDelegate* const pOwner, const int propId) {
    // Same fields as "useprop"; the action name alone decides whether the prop is used or
    // discarded.
    return Send(pOwner, "discardprop", P().userID().digest().add("id", propId));
}

uint64_t HttpReq::sendGiftBagInfoRequest(CURLRequestDelegate* const pOwner) {
    // Reads the gift bag's state and is latest-only, while get_gift_bag and buy_gift_bag deliver
    // every reply.
    return SendForPlayer(pOwner, "gift_bag_info");
}

uint64_t HttpReq::sendGetGiftBagRequest(CURLRequestDelegate* const pOwner) {
    return SendForPlayer(pOwner, "get_gift_bag");
}

uint64_t HttpReq::sendBuyGiftBagRequest(CURLRequestDelegate* const pOwner, const int id) {
    return Send(pOwner, "buy_gift_bag", P().userID().digest().add("id", id));
}

// --- notes and banner

uint64_t HttpReq::sendGetNoteRequest(CURLRequestDelegate* const pOwner, const int noticeId,
                                     const int broadcastId) {
    // The latest-only key is "getnote" without the ids: asking for notice 3 and then for broadcast
    // 8 delivers just the second reply.
    return Send(pOwner, "getnote",
                P().userID().digest().add("noticeid", noticeId).add("broadcastid", broadcastId));
}

uint64_t HttpReq::sendGetTipsRequest(CURLRequestDelegate* const pOwner) {
    // Having no parameters does not change the reply rules: this action is still latest-only.
    return SendPlainRequest(pOwner, "get_tips");
}

uint64_t HttpReq::sendGetNoticeRequest(CURLRequestDelegate* const pOwner) {
    return SendPlainRequest(pOwner, "get_notice");
}

uint64_t HttpReq::sendGetServerTimeRequest(CURLRequestDelegate* const pOwner) {
    return SendPlainRequest(pOwner, "getServerTime");
}

uint64_t HttpReq::sendGetNotificationConfigRequest(CURLRequestDelegate* const pOwner) {
    // Sends the id without the digest, so SendForPlayer does not fit here.
    return Send(pOwner, "GetNotificationClientConfig", P().userID());
}

// --- sign-in, lottery, tasks

uint64_t HttpReq::sendGetSignInfoRequest(CURLRequestDelegate* const pOwner) {
    // Latest-only, whereas the reply to sign_in itself is delivered each time.
    return SendForPlayer(pOwner, "get_sign_info");
}

uint64_t HttpReq::sendSignInRequest(CURLRequestDelegate* const pOwner) {
    return SendForPlayer(pOwner, "sign_in");
}

uint64_t HttpReq::sendGetSpinRecordRequest(CURLRequestDelegate* const pOwner) {
    return SendForPlayer(pOwner, "get_spin_record");
}

uint64_t HttpReq::sendGetMySpinRecordRequest(CURLRequestDelegate* const pOwner) {
    // Same fields as get_spin_record; the screen tells the two record lists apart by the tag.
    return SendForPlayer(pOwner, "get_my_spin_record");
}

uint64_t HttpReq::sendRunSpinRequest(CURLRequestDelegate* const pOwner, const int count) {
    // The count is sent as given under "num", so the caller decides on a valid number of spins.
    return Send(pOwner, "run_spin", P().userID().digest().add("num", count));
}

uint64_t HttpReq::sendGetTaskInfoRequest(CURLRequestDelegate* const pOwner) {
    // Latest-only, so a list requested before a task changed does not replace the newer one.
    return SendForPlayer(pOwner, "get_task_info");
}

uint64_t HttpReq::sendRefreshTaskRequest(CURLRequestDelegate* const pOwner, const int taskType,
                                         const int taskId) {
    return Send(pOwner, "refresh_task",
                P().userID().digest().add("tasktype", taskType).add("taskid", taskId));
}

uint64_t HttpReq::sendGetTaskPrizeRequest(CURLRequestDelegate* const pOwner, const int taskType,
                                          const int taskId) {
    // Not latest-only: collecting two prizes in quick succession brings both replies.
    return Send(pOwner, "get_task_prize",
                P().userID().digest().add("tasktype", taskType).add("taskid", taskId));
}

// --- rankings

uint64_t HttpReq::sendGetRankListRequest(CURLRequestDelegate* const pOwner, const int type) {
    // Shares its action with sendGetRankingListRequest, so replies to both carry the tag
    // "get_rank_list". A screen using both senders cannot tell them apart by tag.
    return Send(pOwner, "get_rank_list", P().userID().digest().add("type", type));
}

uint64_t HttpReq::sendGetRankingListRequest(CURLRequestDelegate* const pOwner, const int type,
                                            const int period, const int kindId, const int running,
                                            const int matchId) {
    // The longer form of get_rank_list, sent without a digest. "maxline" and "startrank" are fixed
    // at 50 and 1, so callers have no way to ask for another part of the list.
    return Send(pOwner, "get_rank_list",
                P().userID()
                    .add("type", type)
                    .add("period", period)
                    .add("kindid", kindId)
                    .add("running", running)
                    .add("matchid", matchId)
                    .add("maxline", 50)
                    .add("startrank", 1));
}

uint64_t HttpReq::sendCheckRankListPrizeRequest(CURLRequestDelegate* const pOwner, const int type,
                                                const int period, const int kindId) {
    // The prize is looked up by type, period and kind; the claim below names it by a single id
    // instead.
    return Send(
        pOwner, "check_rank_list_prize",
        P().userID().digest().add("type", type).add("period", period).add("kindid", kindId));
}

uint64_t HttpReq::sendGetRankListPrizeRequest(CURLRequestDelegate* const pOwner, const int id,
                                              const std::string& phone,
                                              const std::string& address) {
    // The address key is "addr", the same as for exchanged goods.
    return Send(pOwner, "get_rank_list_prize",
                P().userID().digest().add("id", id).add("phone", phone).add("addr", address));
}

// --- exchange, redeem codes, feedback, activities

uint64_t HttpReq::sendFeedbackRequest(CURLRequestDelegate* const pOwner, const std::string& contact,
                                      const std::string& text) {
    // Goes the same way as the other actions, with the default time-outs and the web root.
    return Send(pOwner, "feedback",
                P().userID().digest().add("contact", contact).add("text", text));
}

// The code travels under the key "contact", which feedback uses for contact details.
uint64_t HttpReq::sendExchangeActivationCodeRequest(CURLRequestDelegate* const pOwner,
                                                    const std::string& code) {
    // The digest lets the service check who redeems the code.
    return Send(pOwner, "doExchangeActivationCode", P().userID().digest().add("contact", code));
}

uint64_t HttpReq::sendExchangeCostRequest(CURLRequestDelegate* const pOwner, const int cost,
                                          const std::string& phone) {
    // Shares the action "exchange" with sendExchangeGoodsRequest. The fields tell the service
    // which one is meant: "cost" here, "id" and "addr" there. Both replies are tagged "exchange".
    return Send(pOwner, "exchange", P().userID().digest().add("cost", cost).add("phone", phone));
}

uint64_t HttpReq::sendExchangeGoodsRequest(CURLRequestDelegate* const pOwner, const int id,
                                           const std::string& phone, const std::string& address) {
    return Send(pOwner, "exchange",
                P().userID().digest().add("id", id).add("phone", phone).add("addr", address));
}

uint64_t HttpReq::sendExchangeMoneyPieceRequest(CURLRequestDelegate* const pOwner, const int gold,
                                                const int piece) {
    // Both amounts come from the caller and are sent unchanged; no rate between gold and pieces is
    // applied here.
    return Send(pOwner, "exchange_money_piece",
                P().userID().digest().add("gold", gold).add("piece", piece));
}

uint64_t HttpReq::sendGetExchangeListRequest(CURLRequestDelegate* const pOwner, const int propId) {
    // The prop id is "propid" here, not "id" as in the shop and prop actions.
    return Send(pOwner, "get_exchange_list", P().userID().digest().add("propid", propId));
}

uint64_t HttpReq::sendGetExchangeRecordRequest(CURLRequestDelegate* const pOwner) {
    // The action is "get_change_record", unlike the method name, so a reply handler must compare
    // the tag with that text.
    return SendForPlayer(pOwner, "get_change_record");
}

uint64_t HttpReq::sendGetActiveInfoRequest(CURLRequestDelegate* const pOwner, const int id) {
    return Send(pOwner, "get_active_info", P().userID().digest().add("id", id));
}

// --- mail

uint64_t HttpReq::sendGetUserEmailRequest(CURLRequestDelegate* const pOwner, const int lastMaxId) {
    // Not latest-only: two calls with the same lastMaxId both get a reply, so the screen should be
    // ready to receive the same mails twice.
    return Send(pOwner, "get_user_email", P().userID().digest().add("lastmaxid", lastMaxId));
}

uint64_t HttpReq::sendUpdateUserEmailRequest(CURLRequestDelegate* const pOwner, const int emailId,
                                             const int type) {
    // The type goes out as "etype", not as "type" like in the ranking requests.
    return Send(pOwner, "update_user_email",
                P().userID().digest().add("emailid", emailId).add("etype", type));
}

uint64_t HttpReq::sendGetEmailAttachRequest(CURLRequestDelegate* const pOwner, const int emailId) {
    // The reply's tag does not name the mail; a screen fetching several attachments has to keep
    // track of emailId itself.
    return Send(pOwner, "get_email_attach", P().userID().digest().add("emailid", emailId));
}
