#pragma once
// The room of the local service. Receives every client message (main, sub,
// body, socket id) from the transport, logs users on, seats them, routes table
// and game messages to the table, answers gifts and props, builds the room
// records and sends them to the player through the transport or to the robots
// through the robot user manager, and turns the transport's timer ticks into
// table and robot timers.
//
// Socket ids: the low 16 bits are the bind index (0 = the player), the high 16
// bits a robot's round number. A socket of a robot of the robot user manager
// (in its current round) uses the robot bind table (bind indexes 1 and 2); any
// other socket the normal table (bind indexes below the connection-slot count).
// Only users bound through the robot table are robots.

#include <map>
#include <string>

#include "Server/CAndroidUserManager.h"
#include "Server/CServerUserManager.h"
#include "Server/CTableFrame.h"
#include "Server/IGameServiceFrame.h"
#include "Server/IGameServiceManager.h"
#include "Server/IHandRecorder.h"
#include "Server/ISingleManager.h"

// One connection.
struct tagBindParameter {
    uint32_t dwSocketID;
    uint32_t dwClientIP;
    IServerUserItem* pIServerUserItem;  // null until logon
};

class CGameServiceFrame : public IGameServiceFrame {
public:
    CGameServiceFrame();
    CGameServiceFrame(const CGameServiceFrame&) = delete;
    CGameServiceFrame& operator=(const CGameServiceFrame&) = delete;

    // IUnknownEx: also answers IServerUserManager with its user manager.
    void Release() override { delete this; }
    void* QueryInterface(const _GUID& guid, uint32_t dwQueryVer) override;

    // IGameServiceFrame
    bool SendTableStatus(uint16_t wTableID) override;
    bool SendUserScore(IServerUserItem* pIServerUserItem) override;
    bool SendUserStatus(IServerUserItem* pIServerUserItem) override;
    bool SendData(IServerUserItem* pIServerUserItem, uint16_t wMainCmdID,
                  uint16_t wSubCmdID) override;
    bool SendData(IServerUserItem* pIServerUserItem, uint16_t wMainCmdID, uint16_t wSubCmdID,
                  const void* pData, uint16_t wDataSize) override;
    bool SendTableUserItem(IServerUserItem* pIServerUserItem, uint32_t dwSocketID) override;
    bool SendUserDataBatch(IServerUserItem* pIServerUserItem, uint16_t wMainCmdID,
                           uint16_t wSubCmdID, const void* pData, uint16_t wDataSize) override;
    bool SendTableDataBatch(uint16_t wTableID, uint16_t wMainCmdID, uint16_t wSubCmdID,
                            const void* pData, uint16_t wDataSize) override;
    bool SetTableTimer(uint16_t wTableID, uint32_t dwTimerID, uint32_t dwElapse, uint32_t dwRepeat,
                       uint32_t dwBindParameter) override;
    bool KillTableTimer(uint16_t wTableID, uint32_t dwTimerID) override;
    bool DeleteUserItem(IServerUserItem* pIServerUserItem) override;
    bool OnStart(IUnknownEx* pIUnknownEx) override;
    bool OnStop(IUnknownEx* pIUnknownEx) override;
    bool OnTimer(uint32_t dwTimerID, uint32_t dwBindParameter, float fInterval) override;
    bool OnBind(uint32_t dwClientIP, uint32_t dwSocketID) override;
    bool OnShut(uint32_t dwUnused1, uint32_t dwUnused2, uint32_t dwSocketID) override;
    bool OnRead(uint16_t wMainCmdID, uint16_t wSubCmdID, const void* pData, uint16_t wDataSize,
                uint32_t dwSocketID) override;

    virtual ~CGameServiceFrame();
    virtual void ExportInformation(const char*) {}

    // What the driver gives the frame before OnStart; the records stay the caller's.
    void SetServiceParameter(tagGameServiceAttrib* pGameServiceAttrib,
                             tagGameServiceOption* pGameServiceOption,
                             IGameServiceManager* pIGameServiceManager);
    // The player's name when the settings store has none (the hall's account name).
    static void SetDefaultAccounts(const char* pszAccounts);
    // The settings key the player's coins are read from at logon and written to after each
    // hand (kScoreKey unless a room keeps each player's own); "" : a player starts with no
    // coins and they are not kept.
    void SetPlayerScoreKey(std::string strKey) { m_strPlayerScoreKey = std::move(strKey); }
    // A player who logs on through this bind index keeps his coins under this key and gets
    // this name (empty: the name the settings store gives) and this user id (0: the bind
    // index's); set before his logon. Rooms with several players give each his own, and ids
    // that stay unique while a held player's bind index serves another.
    void SetBindProfile(uint16_t wBindIndex, std::string strScoreKey, std::string strNickname,
                        uint32_t dwUserID = 0);
    // Shared tables: an automatic seat takes a free chair of the table as it is (none free:
    // the user waits unseated) instead of forming the table anew with the robots.
    void SetSharedSeats(bool bShared) { m_bSharedSeats = bShared; }
    // The number of the frame's one table (before OnStart; default 0): a server running many
    // frames numbers their tables apart, so that their records and deals differ.
    void SetTableNumber(uint16_t wTableNumber) { m_wTableNumber = wTableNumber; }
    // Told of the table's scores and hands (null: nobody).
    void SetHandRecorder(IHandRecorder* pRecorder);

    // Sending.
    bool SendDataToClient(uint32_t dwSocketID, uint16_t wMainCmdID, uint16_t wSubCmdID,
                          const void* pData, uint16_t wDataSize);
    bool SendUserItem(IServerUserItem* pIServerUserItem, uint32_t dwSocketID);
    bool SendRoomMessage(uint32_t dwSocketID, const char* pszMessage, uint16_t wMessageType);
    bool SendRoomMessage(IServerUserItem* pIServerUserItem, const char* pszMessage,
                         uint16_t wMessageType);
    bool SendGameMessage(uint32_t dwSocketID, const char* pszMessage, uint16_t wMessageType);
    bool SendGameMessage(IServerUserItem* pIServerUserItem, const char* pszMessage,
                         uint16_t wMessageType);
    bool SendProMessage(IServerUserItem* pIServerUserItem, const char* pszMessage,
                        uint16_t wMessageType);
    bool SendSitFailedPacket(IServerUserItem* pIServerUserItem, const char* pszDescribe);
    bool SendUsePropResult(IServerUserItem* pIServerUserItem, uint32_t dwPropID, uint32_t dwCount,
                           uint8_t cbResult);
    bool SendGameServerInfo(IServerUserItem* pIServerUserItem, uint32_t dwSocketID);

    // Seats.
    bool UserSitDown(IServerUserItem* pIServerUserItem, uint8_t cbSitKind, uint16_t wTableID,
                     uint16_t wChairID, const char* pszPassword);
    bool AllotUser(IServerUserItem* pIServerUserItem);

    // Lookup.
    tagBindParameter* GetBindParameter(uint16_t wBindIndex);
    IServerUserItem* GetServerUserItem(uint16_t wBindIndex);
    CTableFrame* GetTableFrame() { return m_pTableFrame; }
    CServerUserManager& GetServerUserManager() { return m_ServerUserManager; }
    CAndroidUserManager& GetAndroidUserManager() { return m_AndroidUserManager; }

    // Timer ids shared with the transport.
    static constexpr uint32_t IDI_ANDROID_START = 100;
    static constexpr uint32_t IDI_ANDROID_END = 199;
    static constexpr uint32_t IDI_TABLE_START = 200;
    static constexpr uint32_t IDI_TABLE_RANGE = 300;  // per table
    static constexpr uint16_t ANDROID_BIND_COUNT = 2;
    static constexpr uint16_t ANDROID_STOCK = 2;
    static constexpr uint16_t MAX_BIND_INDEX = 256;
    // User records are built on the stack: a send may re-enter the frame.
    static constexpr size_t SEND_BUFFER_SIZE = 8176;

    static constexpr const char* kNicknameKey = "UserNickname";
    static constexpr const char* kScoreKey = "UserScore";
    // A stored score is a file value: bounded so that later additions cannot overflow.
    static constexpr int64_t kMaxStoredScore = 1'000'000'000'000'000;
    static constexpr const char* kGenderKey = "UserGender";
    static constexpr const char* kAvatarKey = "UserAvatarID";

private:
    bool IsAndroidSocket(uint32_t dwSocketID);
    // The entry a socket selects, or null.
    tagBindParameter* GetSocketBind(uint32_t dwSocketID);
    // The entry a user is bound to, or null.
    tagBindParameter* FindUserBind(IServerUserItem* pIServerUserItem);
    // The user bound to the socket in its current round, or null.
    IServerUserItem* GetSocketUser(uint32_t dwSocketID);
    // The socket a user is reached on, or false for a user without a connection.
    bool GetUserSocket(IServerUserItem* pIServerUserItem, uint32_t& dwSocketID);
    void FreeBindTables();
    void DestroyTable();

    bool OnSocketMainLogon(uint16_t wSubCmdID, const void* pData, uint16_t wDataSize,
                           uint32_t dwSocketID);
    bool OnSocketMainUser(uint16_t wSubCmdID, const void* pData, uint16_t wDataSize,
                          uint32_t dwSocketID);
    bool OnSocketMainTable(uint16_t wMainCmdID, uint16_t wSubCmdID, const void* pData,
                           uint16_t wDataSize, uint32_t dwSocketID);
    bool OnSocketMainPresent(uint16_t wSubCmdID, const void* pData, uint16_t wDataSize,
                             uint32_t dwSocketID);
    bool OnSubSendGift(IServerUserItem* pIServerUserItem, const void* pData, uint16_t wDataSize);
    bool OnSubUseProp(IServerUserItem* pIServerUserItem, const void* pData, uint16_t wDataSize);
    bool OnSubStandUp(IServerUserItem* pIServerUserItem, uint16_t wSubCmdID);
    void FillNewUserData(tagServerUserData& UserData, uint16_t wBindIndex, bool bAndroid) const;

    // 0 allowed, 1 refused.
    uint8_t IsUsePropEnable(IServerUserItem* pIServerUserItem, uint32_t dwPropID, uint32_t dwCount,
                            uint32_t dwTargetUserID);
    bool OnUserUsedProp(IServerUserItem* pIServerUserItem, uint32_t dwPropID, uint32_t dwCount,
                        uint32_t dwTargetUserID);
    IServerUserItem* FindPropTarget(IServerUserItem* pIServerUserItem, uint32_t dwTargetUserID);
    bool IsCardsToolActive(IServerUserItem* pIServerUserItem) const;
    bool IsUserPlayingAtTable(IServerUserItem* pIServerUserItem);

    CTableFrame* m_pTableFrame = nullptr;
    tagBindParameter* m_pNormalParameter = nullptr;
    tagBindParameter* m_pAndroidParameter = nullptr;
    uint16_t m_wNormalBindCount = 0;
    tagGameServiceAttrib* m_pGameServiceAttrib = nullptr;
    tagGameServiceOption* m_pGameServiceOption = nullptr;
    IGameServiceManager* m_pIGameServiceManager = nullptr;
    CServerUserManager m_ServerUserManager;
    CAndroidUserManager m_AndroidUserManager;
    ISingleManager* m_pISingleManager = nullptr;
    std::string m_strPlayerScoreKey = kScoreKey;
    struct BindProfile {
        std::string strScoreKey;
        std::string strNickname;
        uint32_t dwUserID = 0;
    };
    std::map<uint16_t, BindProfile> m_BindProfiles;
    bool m_bSharedSeats = false;
    uint16_t m_wTableNumber = 0;
    IHandRecorder* m_pHandRecorder = nullptr;
};
