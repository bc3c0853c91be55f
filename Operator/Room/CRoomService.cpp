/*
 * Carries messages between the connections of up to three players and one game service frame, and
 * for a shared table decides who gets its chairs. A connection takes a slot with OpenSlot, is
 * given its sink and profile, and is then passed to Bind; Read hands its commands to the frame,
 * and the frame's answers come back through SendData to the slot's sink. Shut ends the connection
 * and frees the slot. Update drives the frame's timers and, between hands, the seating, which
 * works from the open slots, the held players and the number of chairs kept by robots.
 */
#include "Room/CRoomService.h"

#include <cstring>
#include <new>
#include <vector>

#include "Network/RoomCommands.h"
#include "Network/RoomRecords.h"
#include "Server/CGameServiceFrame.h"
#include "Server/CGameServiceManager.h"

namespace {
// The low 16 bits of a socket id are the bind index; the rest is the slot's round.
constexpr uint32_t kBindMask = 0xFFFF;
}  // namespace

// An early return leaves m_bStarted false, so the object still exists but opens no slot and binds
// nobody; callers check IsStarted. With the last bind index at 4, a shared table needs a
// wMaxConnect of at least 5.
CRoomService::CRoomService(tagGameServiceAttrib* const pAttrib, tagGameServiceOption* const pOption,
                           const bool bShared, const uint32_t dwRobotWaitMs,
                           const uint16_t wTableNumber)
    : m_bShared(bShared), m_wTableNumber(wTableNumber), m_dwRobotWaitMs(dwRobotWaitMs) {
    m_pFrame = new (std::nothrow) CGameServiceFrame();
    m_pManager = new (std::nothrow) CGameServiceManager();
    if (m_pFrame == nullptr || m_pManager == nullptr || pAttrib == nullptr || pOption == nullptr)
        return;
    // A shared table needs a bind entry for each player slot.
    if (bShared && pOption->wMaxConnect <= kSlotBinds[kPlayerSlots - 1]) return;
    m_pFrameInterface = m_pFrame;
    m_pFrame->SetServiceParameter(pAttrib, pOption, m_pManager);
    m_pFrame->SetSharedSeats(bShared);
    m_pFrame->SetTableNumber(wTableNumber);
    m_bStarted = m_pFrame->OnStart(static_cast<ISingleManager*>(this));
}

CRoomService::~CRoomService() {
    // The sinks go first, so anything the frame sends while it is being destroyed reaches no
    // connection. The frame is deleted before the manager because it was given a pointer to it.
    for (Slot& slot : m_Slots) slot.fnSend = nullptr;
    m_pFrameInterface = nullptr;
    delete m_pFrame;
    delete m_pManager;
}

void* CRoomService::QueryInterface(const _GUID& guid, uint32_t) {
    if (guid == IID_ISingleManager) return static_cast<ISingleManager*>(this);
    if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
    return nullptr;
}

// ---- Slots ----

CRoomService::Slot* CRoomService::FindSlot(const uint32_t dwSocketID) {
    // The whole id is compared, round included, so an id kept from an earlier connection of a
    // shared table's slot finds nothing.
    for (Slot& slot : m_Slots) {
        if (slot.bOpen && slot.dwSocketID == dwSocketID) return &slot;
    }
    return nullptr;
}

const CRoomService::Slot* CRoomService::FindSlot(const uint32_t dwSocketID) const {
    for (const Slot& slot : m_Slots) {
        if (slot.bOpen && slot.dwSocketID == dwSocketID) return &slot;
    }
    return nullptr;
}

// A returning held player skips the head count, because he is already in it, but he still needs a
// slot that is not open. A table that is not shared uses the first slot only, and its socket id is
// always 0.
uint32_t CRoomService::OpenSlot(const bool bHeldReturning) {
    if (!m_bStarted) return kNoSlot;
    const uint16_t wSlots = m_bShared ? kPlayerSlots : 1;
    if (m_bShared && !bHeldReturning && GetPlayerCount() >= kPlayerSlots) return kNoSlot;
    for (uint16_t i = 0; i < wSlots; ++i) {
        Slot& slot = m_Slots[i];
        if (slot.bOpen) continue;
        // The round of a slot's socket changes with every connection it serves.
        const uint16_t wRound = static_cast<uint16_t>(slot.wRound + 1);
        // Clears what the last connection left, such as its user id and seat wish; the round was
        // read beforehand because this wipes it too.
        slot = Slot{};
        slot.bOpen = true;
        slot.wRound = wRound;
        // For example, the second slot's first connection has round 1 and bind index 3, which
        // gives 0x00010003; its next one gets 0x00020003.
        slot.dwSocketID = (m_bShared ? static_cast<uint32_t>(wRound) << 16 : 0) | kSlotBinds[i];
        return slot.dwSocketID;
    }
    return kNoSlot;
}

void CRoomService::SetPlayerSink(const uint32_t dwSocketID, SendFn fn) {
    if (Slot* const pSlot = FindSlot(dwSocketID)) pSlot->fnSend = std::move(fn);
}

// An id given by the caller wins. Otherwise a shared table counts up from 1001, and a table that
// is not shared passes 0 on to the frame. An unknown socket uses up no id.
void CRoomService::SetPlayerProfile(const uint32_t dwSocketID, const std::string& strScoreKey,
                                    const std::string& strNickname, const uint32_t dwUserID) {
    // Each player of a shared table gets an id of his own (a held player keeps his while
    // his bind index serves somebody else); the robots have 101 and 102.
    if (m_pFrame != nullptr && FindSlot(dwSocketID) != nullptr)
        m_pFrame->SetBindProfile(static_cast<uint16_t>(dwSocketID & kBindMask), strScoreKey,
                                 strNickname,
                                 dwUserID != 0 ? dwUserID : (m_bShared ? ++m_dwLastUserID : 0));
}

void CRoomService::SetHandRecorder(IHandRecorder* const pRecorder) {
    if (m_pFrame != nullptr) m_pFrame->SetHandRecorder(pRecorder);
}

bool CRoomService::Bind(const uint32_t dwSocketID) {
    return m_bStarted && FindSlot(dwSocketID) != nullptr && m_pFrame->OnBind(0, dwSocketID);
}

// The bind entry is found by index alone, so its full socket id is compared as well; an entry that
// belongs to another connection gives null.
IServerUserItem* CRoomService::SlotUser(const Slot& slot) {
    if (!m_bStarted || !slot.bOpen) return nullptr;
    tagBindParameter* const pBind =
        m_pFrame->GetBindParameter(static_cast<uint16_t>(slot.dwSocketID & kBindMask));
    if (pBind == nullptr || pBind->dwSocketID != slot.dwSocketID) return nullptr;
    return pBind->pIServerUserItem;
}

bool CRoomService::Read(const uint32_t dwSocketID, const uint16_t wMain, const uint16_t wSub,
                        const void* const pData, const uint16_t wSize) {
    Slot* const pSlot = FindSlot(dwSocketID);
    if (!m_bStarted || pSlot == nullptr) return false;
    const bool bRead =
        m_pFrame->OnRead(wMain, wSub, wSize > 0 ? pData : nullptr, wSize, dwSocketID);
    // Seat wishes are kept for shared tables only, since ArrangeSeats, which serves them, never
    // runs for the others. They are judged after the frame has handled the command, when the
    // user's table shows whether he got a chair.
    if (m_bShared && wMain == MAIN_USER) {
        // A player who asked for a seat and found no free chair waits for one.
        if (wSub == SUB_GR_USER_AUTO_SIT_REQ) {
            IServerUserItem* const pUser = SlotUser(*pSlot);
            pSlot->bWantsSeat = pUser != nullptr && pUser->GetTableID() == INVALID_TABLE;
        } else if (wSub == SUB_GR_USER_STANDUP_REQ || wSub == SUB_GR_USER_LEFT_GAME_REQ) {
            pSlot->bWantsSeat = false;
        }
    }
    return bRead;
}

void CRoomService::Shut(const uint32_t dwSocketID) {
    Slot* const pSlot = FindSlot(dwSocketID);
    if (pSlot == nullptr) return;
    // The sink is dropped before the frame hears of the loss, so messages sent during OnShut are
    // not delivered to the closing connection. The slot stays open until OnShut returns, so its id
    // is still known meanwhile.
    pSlot->fnSend = nullptr;
    if (m_bStarted) m_pFrame->OnShut(0, 0, dwSocketID);
    const uint16_t wRound = pSlot->wRound;
    *pSlot = Slot{};
    // The round outlives the reset, so that the next OpenSlot can give a different socket id.
    pSlot->wRound = wRound;
}

uint32_t CRoomService::GetPlayerUserID(const uint32_t dwSocketID) const {
    const Slot* const pSlot = FindSlot(dwSocketID);
    return pSlot != nullptr ? pSlot->dwUserID : 0;
}

// ---- The table ----

void CRoomService::Update(const float dt, const uint64_t qwNowMs) {
    // Timers run before the seating, so when one of them ends a hand, the chairs can be rearranged
    // in the same update.
    m_TimerList.Update(dt, m_pFrameInterface);
    if (m_bShared && m_bStarted) ArrangeSeats(qwNowMs);
}

bool CRoomService::IsPlaying() {
    return m_bStarted && m_pFrame->GetTableFrame() != nullptr &&
           m_pFrame->GetTableFrame()->IsGameStarted();
}

bool CRoomService::IsHeld(const uint32_t dwUserID) {
    return m_bStarted && dwUserID != 0 &&
           m_pFrame->GetServerUserManager().SearchOffLineUser(dwUserID) != nullptr;
}

uint16_t CRoomService::GetHeldCount() {
    return m_bStarted ? static_cast<uint16_t>(m_pFrame->GetServerUserManager().GetOffLineCount())
                      : 0;
}

// Counts every open slot, seated or not, plus the held players. While a returning player has a new
// slot and is still listed as held he counts twice, so the result can pass the number of chairs.
uint16_t CRoomService::GetPlayerCount() {
    uint16_t wCount = GetHeldCount();
    for (const Slot& slot : m_Slots) {
        if (slot.bOpen) ++wCount;
    }
    return wCount;
}

IServerUserItem* CRoomService::GetChairUser(const uint16_t wChairID) {
    if (!m_bStarted || m_pFrame->GetTableFrame() == nullptr) return nullptr;
    return m_pFrame->GetTableFrame()->GetServerUserItem(wChairID);
}

uint16_t CRoomService::GetSeatedRobots() {
    return m_bStarted && m_pFrame->GetTableFrame() != nullptr
               ? m_pFrame->GetTableFrame()->GetAndroidCount()
               : 0;
}

uint16_t CRoomService::GetSeatedPlayers() {
    if (!m_bStarted || m_pFrame->GetTableFrame() == nullptr) return 0;
    CTableFrame* const pTable = m_pFrame->GetTableFrame();
    return static_cast<uint16_t>(pTable->GetSitUserCount() - pTable->GetAndroidCount());
}

// Between hands only: robots give up the chairs players need, waiting players sit down, and a
// chair that has waited for a player past the robot wait goes to a robot, which keeps it (it
// sits again after each hand) until a player needs it.
void CRoomService::ArrangeSeats(const uint64_t qwNowMs) {
    CTableFrame* const pTable = m_pFrame->GetTableFrame();
    if (pTable == nullptr || pTable->IsGameStarted()) return;
    CAndroidUserManager::CallGuard guard(m_pFrame->GetAndroidUserManager());
    const uint16_t wPlayers = GetPlayerCount();
    // Players come before robots: with two robot chairs and a second player connecting, 2 + 2
    // exceeds 3 and the robots keep 1. Players count from the moment they connect, even before
    // they ask for a seat.
    if (m_wRobotSeats + wPlayers > kChairs)
        m_wRobotSeats = static_cast<uint16_t>(wPlayers >= kChairs ? 0 : kChairs - wPlayers);
    // With no player connected or held, the robots keep no chair, and the loop below stands them
    // all up.
    if (wPlayers == 0) m_wRobotSeats = 0;
    while (GetSeatedRobots() > m_wRobotSeats) {
        // A robot that cannot be stood up ends the loop, which would otherwise never finish.
        if (!StandRobot()) break;
    }
    for (Slot& slot : m_Slots) {
        if (!slot.bOpen || !slot.bWantsSeat) continue;
        IServerUserItem* const pUser = SlotUser(slot);
        // The user is gone or has found a seat by another way, so the wish is dropped.
        if (pUser == nullptr || pUser->GetTableID() != INVALID_TABLE) {
            slot.bWantsSeat = false;
            continue;
        }
        // With no chair free, this wish and those of later slots stay set and are tried again at
        // the next update.
        if (pTable->GetNullChairID(false) == INVALID_CHAIR) break;
        m_pFrame->AllotUser(pUser);
        slot.bWantsSeat = pUser->GetTableID() == INVALID_TABLE;
    }
    // A chair waits only while somebody is there to play. One player and no robots start the
    // clock; one player and two robots fill the table.
    const bool bChairWaits = wPlayers > 0 && wPlayers + m_wRobotSeats < kChairs;
    if (!bChairWaits) {
        m_bEmptyWait = false;
    } else if (!m_bEmptyWait) {
        m_bEmptyWait = true;
        m_qwEmptySinceMs = qwNowMs;
    } else if (qwNowMs - m_qwEmptySinceMs >= m_dwRobotWaitMs) {
        m_wRobotSeats = static_cast<uint16_t>(kChairs - wPlayers);
        m_bEmptyWait = false;
    }
    // Without a wait the robots are granted their chairs in the same update that found the chair
    // empty, not in the next one.
    if (m_bEmptyWait && m_dwRobotWaitMs == 0) {
        m_wRobotSeats = static_cast<uint16_t>(kChairs - wPlayers);
        m_bEmptyWait = false;
    }
    while (GetSeatedRobots() < m_wRobotSeats && pTable->GetNullChairID(false) != INVALID_CHAIR) {
        if (!SeatRobot()) break;
    }
}

// Seats the first active robot without a table; robots are numbered from 1. Its record gets new
// random details before it sits down. Returns false when no robot or chair is free or the table
// refuses, which ends the caller's loop.
bool CRoomService::SeatRobot() {
    CTableFrame* const pTable = m_pFrame->GetTableFrame();
    CAndroidUserManager& robots = m_pFrame->GetAndroidUserManager();
    for (uint16_t i = 1; i <= robots.GetCreatedCount(); ++i) {
        CAndroidUserItem* const pRobot = robots.GetAndroidUserItem(i);
        IServerUserItem* const pUser = pRobot != nullptr ? pRobot->GetMeUserItem() : nullptr;
        if (pUser == nullptr || !pUser->IsActive() || pUser->GetTableID() != INVALID_TABLE)
            continue;
        const uint16_t wChairID = pTable->GetNullChairID(false);
        if (wChairID == INVALID_CHAIR) return false;
        RandAndroidInfo(pUser->GetUserData());
        return pTable->PerformSitDownAction(wChairID, pUser, nullptr);
    }
    return false;
}

// Takes the robot in the lowest chair, and returns false if there is none or the table refuses.
bool CRoomService::StandRobot() {
    CTableFrame* const pTable = m_pFrame->GetTableFrame();
    for (uint16_t i = 0; i < pTable->GetChairCount(); ++i) {
        IServerUserItem* const pUser = pTable->GetServerUserItem(i);
        if (pUser != nullptr && pUser->IsAndroidUser())
            return pTable->PerformStandUpAction(pUser, false);
    }
    return false;
}

// ---- Sending ----

bool CRoomService::SendData(const uint32_t dwSocketID, const uint16_t wMainCmdID,
                            const uint16_t wSubCmdID) {
    return SendData(dwSocketID, wMainCmdID, wSubCmdID, nullptr, 0);
}

bool CRoomService::SendData(const uint32_t dwSocketID, const uint16_t wMainCmdID,
                            const uint16_t wSubCmdID, const void* const pData,
                            const uint16_t wDataSize) {
    Slot* const pSlot = FindSlot(dwSocketID);
    if (pSlot == nullptr) return true;  // a player gone: nobody to tell
    // The frame's logon answer is read on its way out to learn the user id, which GetPlayerUserID
    // returns from then on. It is copied out because the buffer need not be aligned for the
    // struct.
    if (wMainCmdID == MAIN_LOGON && wSubCmdID == SUB_GR_LOGON_SUCCESS && pData != nullptr &&
        wDataSize == sizeof(CMD_GR_LogonSuccess)) {
        CMD_GR_LogonSuccess success{};
        std::memcpy(&success, pData, sizeof(success));
        pSlot->dwUserID = success.dwUserID;
    }
    if (!pSlot->fnSend) return true;
    // The sink may close the connection, and with it the slot: it is called on a copy.
    const SendFn fn = pSlot->fnSend;
    return fn(wMainCmdID, wSubCmdID, wDataSize > 0 ? pData : nullptr, wDataSize);
}

bool CRoomService::SendData(const uint32_t dwSocketID, const uint16_t wMainCmdID,
                            const uint16_t wSubCmdID, const void* const pData1,
                            const uint16_t wDataSize1, const void* const pData2,
                            const uint16_t wDataSize2) {
    // The joined size must fit 16 bits: 40000 + 30000 bytes are refused, where the cast below
    // would have cut 70000 to 4464.
    if (uint32_t{wDataSize1} + wDataSize2 > 0xFFFF) return false;
    std::vector<uint8_t> body;
    if (pData1 != nullptr)
        body.insert(body.end(), static_cast<const uint8_t*>(pData1),
                    static_cast<const uint8_t*>(pData1) + wDataSize1);
    if (pData2 != nullptr)
        body.insert(body.end(), static_cast<const uint8_t*>(pData2),
                    static_cast<const uint8_t*>(pData2) + wDataSize2);
    return SendData(dwSocketID, wMainCmdID, wSubCmdID, body.empty() ? nullptr : body.data(),
                    static_cast<uint16_t>(body.size()));
}

bool CRoomService::SendDataBatch(const uint16_t wMainCmdID, const uint16_t wSubCmdID,
                                 const void* const pData, const uint16_t wDataSize) {
    // The ids are gathered first because a sink may close slots during the sending. An id closed
    // meanwhile is skipped by SendData, and one failed send does not keep the message from the
    // others.
    uint32_t dwSockets[kPlayerSlots];
    uint16_t wCount = 0;
    for (const Slot& slot : m_Slots) {
        if (slot.bOpen) dwSockets[wCount++] = slot.dwSocketID;
    }
    for (uint16_t i = 0; i < wCount; ++i)
        SendData(dwSockets[i], wMainCmdID, wSubCmdID, pData, wDataSize);
    return true;
}

void CRoomService::RandAndroidInfo(tagServerUserData* const pUserData) {
    if (pUserData != nullptr) m_Names.RandAndroidInfo(*pUserData);
}
