/*
 * Joins the table client and the game service in one process by turning each side's sends into
 * direct calls. Client messages pass through send_data to the frame's OnRead, and service messages
 * pass through SendData to the event sink. Init fills the room records, hands them to the frame
 * and starts it; after that update drives the timers, whose firings go back into the frame. Since
 * no queue lies between the sides, a reply can reach the sink before send_data returns.
 */
#include "Server/CSingleManager.h"

#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "Server/CGameServiceFrame.h"
#include "Server/CGameServiceManager.h"
#include "Server/CRobotNameTable.h"

// Shared with the hall (Hall/HallGlobals.h): -1 until a game kind is chosen.
int g_nCurrentGameKind = -1;

namespace {

struct tagTitleStep {
    int64_t lFrom;
    const char* pszTitle;
};

// Must stay in ascending order of lFrom, because GetUserTitle scans from the end and takes the
// first step reached.
constexpr tagTitleStep kTitleSteps[] = {
    {100, "佃户"},      {500, "贫农"},         {1000, "渔夫"},     {2000, "猎人"},
    {5000, "中农"},     {10000, "富农"},       {20000, "掌柜"},    {50000, "商人"},
    {100000, "衙役"},   {150000, "小财主"},    {250000, "大财主"}, {350000, "小地主"},
    {550000, "大地主"}, {750000, "知县"},      {1000000, "通判"},  {1500000, "知府"},
    {2000000, "总督"},  {2500000, "钦差大臣"}, {3000000, "宰相"},  {4000000, "王爷"},
    {5000000, "太子"},  {10000000, "皇上"},
};
constexpr const char* kLowestTitle = "长工";

}  // namespace

// The global is read once, here. Both -1 and 0 give the first room, and a later change does not
// affect a driver that already exists.
CSingleManager::CSingleManager() : CSingleManager(g_nCurrentGameKind > 0) {}

CSingleManager::CSingleManager(const bool bSecondRoom) {
    // A failed allocation leaves a null pointer: Init then returns false, and the socket methods
    // check the frame before using it.
    m_pGameServiceFrame = new (std::nothrow) CGameServiceFrame();
    m_pGameServiceManager = new (std::nothrow) CGameServiceManager();
    Init(bSecondRoom);
}

CSingleManager::~CSingleManager() {
    // The service's last messages (the dismissed game) must not reach a sink that is going.
    setEventSink(nullptr);
    // The frame goes first, since it was given pointers to the game module and to this driver. The
    // timer list is a member and still exists while the frame is destroyed; killing the timers
    // last also drops any set during that time.
    delete m_pGameServiceFrame;
    m_pGameServiceFrame = nullptr;
    delete m_pGameServiceManager;
    m_pGameServiceManager = nullptr;
    m_TimerList.KillAllTimer();
}

bool CSingleManager::Init(const bool bSecondRoom) {
    if (m_pGameServiceFrame == nullptr || m_pGameServiceManager == nullptr) return false;
    // Timers of an earlier start must not fire into the newly started service.
    m_TimerList.KillAllTimer();
    // Any field the game module does not fill in is then zero rather than left from an earlier
    // Init.
    std::memset(&m_GameServiceAttrib, 0, sizeof(m_GameServiceAttrib));
    m_pGameServiceManager->GetGameServiceAttrib(m_GameServiceAttrib);

    m_GameServiceOption = tagGameServiceOption{};
    m_GameServiceOption.wFirstField = 0;
    m_GameServiceOption.wMaxConnect = 1;
    // Room number and cell score follow the same flag and belong together: 102 with a cell score
    // of 3, or 105 with a cell score of 1.
    m_GameServiceOption.wRoomNumber = bSecondRoom ? SECOND_ROOM_NUMBER : FIRST_ROOM_NUMBER;
    m_GameServiceOption.wServiceType = 1;
    m_GameServiceOption.wTableCount = 1;
    m_GameServiceOption.wRevenueRate = 0;
    m_GameServiceOption.dwRoomFlags = 0;
    m_GameServiceOption.lCellScore = bSecondRoom ? SECOND_ROOM_CELL_SCORE : FIRST_ROOM_CELL_SCORE;
    m_GameServiceOption.lMinScore = 0;
    m_GameServiceOption.lRestrictScore = 0;

    // The frame receives the addresses of members, so the records live only as long as this
    // driver. They must be filled before this call, and the call must precede OnStart.
    m_pGameServiceFrame->SetServiceParameter(&m_GameServiceAttrib, &m_GameServiceOption,
                                             m_pGameServiceManager);
    return m_pGameServiceFrame->OnStart(static_cast<ISingleManager*>(this));
}

void* CSingleManager::QueryInterface(const _GUID& guid, const uint32_t) {
    if (guid == IID_ISingleManager) return static_cast<ISingleManager*>(this);
    if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
    return nullptr;
}

// ---- Socket side ----

int CSingleManager::call_socket(const char*, int) {
    // Binding is all there is to connect: no reader, and the connect callback is not called.
    if (m_pGameServiceFrame == nullptr || !m_pGameServiceFrame->OnBind(0, 0)) return -1;
    return 0;
}

void CSingleManager::close_socket() {
    if (m_pGameServiceFrame != nullptr) m_pGameServiceFrame->OnShut(0, 0, 0);
}

bool CSingleManager::send_data(const uint16_t wMainCmdID, const uint16_t wSubCmdID,
                               const void* const pData, const uint16_t wDataSize) {
    if (m_pGameServiceFrame == nullptr) return false;
    // A size without data is refused, while a size of 0 is valid and always passes a null body on.
    if (wDataSize > 0 && pData == nullptr) return false;
    return m_pGameServiceFrame->OnRead(wMainCmdID, wSubCmdID, wDataSize > 0 ? pData : nullptr,
                                       wDataSize, 0);
}

void CSingleManager::update(const float dt) {
    // With a null frame the timers still advance and expire, but no handler is called.
    m_TimerList.Update(dt, m_pGameServiceFrame);
}

// ---- Service side ----

bool CSingleManager::SendData(const uint32_t dwSocketID, const uint16_t wMainCmdID,
                              const uint16_t wSubCmdID) {
    return SendData(dwSocketID, wMainCmdID, wSubCmdID, nullptr, 0);
}

bool CSingleManager::SendData(uint32_t, const uint16_t wMainCmdID, const uint16_t wSubCmdID,
                              const void* const pData, const uint16_t wDataSize) {
    ISocketEventSink* const pSink = getEventSink();
    // With no sink attached the message is dropped and still reported as sent, so the service
    // carries on without a listener.
    if (pSink == nullptr) return true;
    // Pointer and size are passed on together or not at all, so the sink does not see a null body
    // with a size.
    const bool bHasBody = pData != nullptr && wDataSize > 0;
    pSink->onSocketEvent(wMainCmdID, wSubCmdID, nullptr, bHasBody ? pData : nullptr,
                         bHasBody ? wDataSize : 0);
    return true;
}

bool CSingleManager::SendData(const uint32_t dwSocketID, const uint16_t wMainCmdID,
                              const uint16_t wSubCmdID, const void* const pData1,
                              const uint16_t wDataSize1, const void* const pData2,
                              const uint16_t wDataSize2) {
    const uint32_t dwTotal = uint32_t{wDataSize1} + wDataSize2;
    // The size travels as 16 bits: parts of 40000 and 30000 bytes make 70000, which would be cut
    // to 4464.
    if (dwTotal > 0xFFFF) return false;
    std::vector<uint8_t> body;
    body.reserve(dwTotal);
    if (pData1 != nullptr && wDataSize1 > 0) {
        const auto* const p = static_cast<const uint8_t*>(pData1);
        body.insert(body.end(), p, p + wDataSize1);
    }
    if (pData2 != nullptr && wDataSize2 > 0) {
        const auto* const p = static_cast<const uint8_t*>(pData2);
        body.insert(body.end(), p, p + wDataSize2);
    }
    // The joined buffer is freed on return, so a sink must copy whatever it wants to keep. The
    // size is taken from the buffer because a part with a null pointer adds no bytes.
    return SendData(dwSocketID, wMainCmdID, wSubCmdID, body.empty() ? nullptr : body.data(),
                    static_cast<uint16_t>(body.size()));
}

bool CSingleManager::SendDataBatch(const uint16_t wMainCmdID, const uint16_t wSubCmdID,
                                   const void* const pData, const uint16_t wDataSize) {
    // There is a single client, so a batch is one plain send; the socket ID 0 is ignored by
    // SendData.
    return SendData(0, wMainCmdID, wSubCmdID, pData, wDataSize);
}

bool CSingleManager::SetTimer(const uint32_t dwTimerID, const uint32_t dwElapse,
                              const uint32_t dwRepeat, const uint32_t dwBindParameter) {
    return m_TimerList.SetTimer(dwTimerID, dwElapse, dwRepeat, dwBindParameter);
}

bool CSingleManager::KillTimer(const uint32_t dwTimerID) {
    return m_TimerList.KillTimer(dwTimerID);
}

bool CSingleManager::KillAllTimer() {
    return m_TimerList.KillAllTimer();
}

void CSingleManager::RandAndroidInfo(tagServerUserData* const pUserData) {
    if (pUserData != nullptr) CRobotNameTable::Shared().RandAndroidInfo(*pUserData);
}

const char* CSingleManager::GetUserTitle(const int64_t lTitlePoints) {
    // For 1200 points the scan passes over 2000 and stops at 1000, giving that step's title.
    // Anything below 100, negative values included, falls through to the lowest title.
    for (int i = static_cast<int>(std::size(kTitleSteps)) - 1; i >= 0; --i) {
        if (lTitlePoints >= kTitleSteps[i].lFrom) return kTitleSteps[i].pszTitle;
    }
    return kLowestTitle;
}
