#pragma once
// The hall data store: what the hall knows about the signed-in player and the
// hall, filled from web answers, for the whole process. Only the main thread
// reads and writes it.
//
// A screen hands every successful web answer to readAnswer, which fills the
// records that answer carries (and the hall globals it feeds); the store's
// operations with logic are the prop counts, the mail list, the banner's
// rotation, the activity windows and the avatar download.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Engine/HttpClient.h"
#include "Engine/Texture.h"
#include "Hall/HallRecords.h"
#include "Hall/Web/WebRecords.h"

class WebAnswer;

class HallDataManager {
public:
    static HallDataManager* getInstance();
    // Empties every record (tests; the store otherwise lives for the process).
    void reset();

    // --- reading answers
    // Fills the records of a successful answer of an action the store keeps;
    // true when it did. A refused answer changes nothing.
    bool readAnswer(const WebAnswer& answer);

    void applyLogin(const LoginAnswer& login);
    void applySelfInfo(const UserHallInfo& hall);
    void applyTreasure(const TreasureInfo& treasure);
    void applyVipInfo(const VipAnswer& vip);
    void applySignInfo(const SignInfo& sign);
    // Signed today; the gold given is added to the treasure and g_pszUserGold.
    void applySignIn(const SignInAnswer& signIn);
    void applyNote(const NoteAnswer& note);
    void applyPropCount(const std::vector<tagPropCell>& props);
    void applyUseProp(const UsePropAnswer& use);
    void applyMails(std::vector<MailItemInfo> mails);
    // The attachment's props are added and the mail marked as taken.
    void applyMailAttach(const MailAttachAnswer& attach);
    void applyServers(const std::vector<GameRoomInfo>& rooms);
    void applyMatchList(const std::vector<ArenaRoomInfo>& rooms);
    // The room-server globals; with `keepAddress` also the address texts here.
    void applyServerAddress(const ServerAddressAnswer& address, bool keepAddress);
    // The room-server globals from "add" and "info"; the match state restarts.
    void applyJoinMatch(const JoinMatchAnswer& join);
    void applyRunningMatch(const ArenaState& state);
    void applyFinishMatch(const ArenaResult& result);
    // Writes the remembered account (account, digest, nickname, gender, face
    // id) to the settings store and flushes it; false when the write failed.
    bool rememberAccount() const;

    // --- records
    UserAccountInfo& getMyAccountInfo() { return m_account; }
    UserHallInfo& getMyHallInfo() { return m_hall; }
    TreasureInfo& getMyTreasure() { return m_treasure; }
    SignInfo& getSignInfo() { return m_sign; }
    std::vector<tagPropCell>& getMyPropVec() { return m_props; }
    std::vector<std::string>& getBroadcastVec() { return m_broadcastTexts; }
    std::vector<std::string>& getNoticeVec() { return m_noticeTexts; }
    std::vector<GameRoomInfo>& getGameRoomInfo() { return m_rooms; }
    std::vector<ArenaRoomInfo>& getArenaRoomInfo() { return m_arenaRooms; }
    std::vector<MailItemInfo>& getMailInfo() { return m_mails; }
    std::vector<std::string>& getRollBroadcast() { return m_rollBroadcasts; }
    std::vector<std::string>& getRollMyBroadcast() { return m_rollMyBroadcasts; }
    std::vector<NoticeInfo>& getRollNotice() { return m_rollNotices; }
    ArenaState& getArenaState() { return m_arena; }
    ArenaResult& getArenaResult() { return m_arenaResult; }
    const GameRoomInfo& getCurrentRoomInfo() const { return m_currentRoom; }
    void setCurrentRoomInfo(const GameRoomInfo& room) { m_currentRoom = room; }
    const ArenaRoomInfo* getArenaRoomInfoByID(int nID) const;

    void setGameSeverIp(const std::string& strIP) { m_strServerIP = strIP; }
    void setGameSeverPort(const std::string& strPort) { m_strServerPort = strPort; }
    // "address:port".
    std::string getGameSeverIp() const { return m_strServerIP + ":" + m_strServerPort; }
    const std::string& getGameSeverAddress() const { return m_strServerIP; }
    const std::string& getGameSeverPort() const { return m_strServerPort; }

    int getMaxNotice() const { return m_nMaxNotice; }
    int getMaxBroadcast() const { return m_nMaxBroadcast; }
    int64_t getCreateTime() const { return m_lCreateTime; }
    int64_t getLastArenaRankTime() const { return m_lLastArenaRankTime; }
    void setLastArenaRankTime(const int64_t t) { m_lLastArenaRankTime = t; }

    // --- props: counts are never negative
    int getPropCountById(int nPropID) const;
    void addOneProp(int nPropID, int nCount);
    // Takes n away; a cell that reaches 0 (or would go below it) is removed.
    void useOneProp(int nPropID, int nCount);
    void removeOneProp(int nPropID);

    // --- mail
    // A mail already held is replaced in its place; a new one is appended.
    void addOneMail(MailItemInfo mail);
    // 1 read, 2 removed, 3 attachment taken; other states change nothing.
    void updateMailState(int nMailID, int nState);
    // An unread mail that has not passed its end date.
    bool hasUnreadMail() const;
    int getLastMailID() const;

    bool getVipState() const { return m_account.nMemberOrder == 1; }

    // --- banner and activities
    // The next text of the scrolling banner: own broadcasts first, then a due
    // timed notice (an expired one is dropped), then broadcasts; "" when none.
    std::string getOneBroadcast();
    // The activity windows that hold the current time (the others are dropped).
    const std::vector<ActivityWindow>& getActivityOnInfo();
    bool isExistActivity(int nID);

    // --- avatars
    // The downloaded custom avatar when the account has one, else the
    // built-in picture of the hall face id.
    engine::TexturePtr getUserAvatar() const;
    // Keeps a downloaded picture as the custom avatar; false when the bytes
    // are not a picture.
    bool setUserAvatar(const unsigned char* pBytes, long nLength);
    // Downloads a user's custom avatar from g_strCustomAvatarUrl; an accepted
    // picture goes to the running lobby or table screen (onAvatarRequestCompleted).
    uint64_t sendGetUserAvatar(int nUserID);
    // Where a finished avatar download goes (also called by the download).
    void onAvatarAnswer(const engine::HttpResponse& response);

private:
    HallDataManager();
    void rewriteGoldText();

    engine::LifeToken m_life;
    std::string m_strServerIP;
    std::string m_strServerPort;
    int m_nMaxNotice = 0;
    int m_nMaxBroadcast = 0;
    int64_t m_lCreateTime = 0;
    int64_t m_lLastArenaRankTime = 0;
    UserAccountInfo m_account;
    UserHallInfo m_hall;
    engine::TexturePtr m_customAvatar;
    std::vector<std::string> m_broadcastTexts;
    std::vector<std::string> m_noticeTexts;
    TreasureInfo m_treasure;
    SignInfo m_sign;
    std::vector<tagPropCell> m_props;
    std::vector<GameRoomInfo> m_rooms;
    GameRoomInfo m_currentRoom;
    std::vector<ArenaRoomInfo> m_arenaRooms;
    ArenaState m_arena;
    ArenaResult m_arenaResult;
    std::vector<MailItemInfo> m_mails;
    std::vector<std::string> m_rollBroadcasts;
    std::vector<std::string> m_rollMyBroadcasts;
    std::vector<NoticeInfo> m_rollNotices;
    std::vector<ActivityWindow> m_activities;
};
