/*
 * Runs one room by joining a service frame to its player's connection. Incoming calls pass through
 * Bind, Read and Shut to the frame, which gets this object as its manager interface; outgoing
 * messages come back through the SendData overloads, which end in the player's sink. The calls
 * that drive the frame do nothing until the constructor has started it successfully.
 */
#include "Server/CRoomService.h"

#include <cstring>
#include <new>
#include <vector>

#include "Network/RoomCommands.h"
#include "Network/RoomRecords.h"
#include "Server/CGameServiceFrame.h"
#include "Server/CGameServiceManager.h"

CRoomService::CRoomService(tagGameServiceAttrib* const pAttrib,
                           tagGameServiceOption* const pOption) {
    m_pFrame = new (std::nothrow) CGameServiceFrame();
    m_pManager = new (std::nothrow) CGameServiceManager();
    // Leaving here keeps m_bStarted false, which blocks Bind, Read, Shut and IsPlaying. A frame
    // that was allocated is still freed by the destructor.
    if (m_pFrame == nullptr || m_pManager == nullptr || pAttrib == nullptr || pOption == nullptr)
        return;
    m_pFrameInterface = m_pFrame;
    // The frame needs its parameters before OnStart, and m_bStarted can be true only when m_pFrame
    // is valid, so later methods test the flag alone.
    m_pFrame->SetServiceParameter(pAttrib, pOption, m_pManager);
    m_bStarted = m_pFrame->OnStart(static_cast<ISingleManager*>(this));
}

CRoomService::~CRoomService() {
    // With the sink cleared, anything the frame sends while being deleted is dropped. The frame
    // goes before the manager it was given; the timer list and names are members and outlive both.
    m_fnSend = nullptr;
    m_pFrameInterface = nullptr;
    delete m_pFrame;
    delete m_pManager;
}

void* CRoomService::QueryInterface(const _GUID& guid, uint32_t) {
    if (guid == IID_ISingleManager) return static_cast<ISingleManager*>(this);
    if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
    return nullptr;
}

void CRoomService::SetPlayerScoreKey(const std::string& strKey) {
    if (m_pFrame != nullptr) m_pFrame->SetPlayerScoreKey(strKey);
}

void CRoomService::SetPlayerProfile(const tagPlayerProfile& profile) {
    if (m_pFrame != nullptr) m_pFrame->SetPlayerProfile(&profile);
}

void CRoomService::SetHandRecorder(IHandRecorder* const pRecorder) {
    if (m_pFrame != nullptr) m_pFrame->SetHandRecorder(pRecorder);
}

bool CRoomService::Bind() {
    return m_bStarted && m_pFrame->OnBind(0, 0);
}

bool CRoomService::Read(const uint16_t wMain, const uint16_t wSub, const void* const pData,
                        const uint16_t wSize) {
    return m_bStarted && m_pFrame->OnRead(wMain, wSub, wSize > 0 ? pData : nullptr, wSize, 0);
}

void CRoomService::Shut() {
    if (m_bStarted) m_pFrame->OnShut(0, 0, 0);
}

bool CRoomService::IsPlaying() {
    return m_bStarted && m_pFrame->GetTableFrame() != nullptr &&
           m_pFrame->GetTableFrame()->IsGameStarted();
}

bool CRoomService::SendData(const uint32_t dwSocketID, const uint16_t wMainCmdID,
                            const uint16_t wSubCmdID) {
    return SendData(dwSocketID, wMainCmdID, wSubCmdID, nullptr, 0);
}

bool CRoomService::SendData(uint32_t, const uint16_t wMainCmdID, const uint16_t wSubCmdID,
                            const void* const pData, const uint16_t wDataSize) {
    // The user id is picked out of the outgoing logon reply, before the sink is tested, so it is
    // recorded even when no sink is set. The exact size check protects the copy.
    if (wMainCmdID == MAIN_LOGON && wSubCmdID == SUB_GR_LOGON_SUCCESS && pData != nullptr &&
        wDataSize == sizeof(CMD_GR_LogonSuccess)) {
        CMD_GR_LogonSuccess success{};
        std::memcpy(&success, pData, sizeof(success));
        m_dwPlayerUserID = success.dwUserID;
    }
    // Without a sink the message counts as sent, so an off-line player does not look like a failed
    // send.
    if (!m_fnSend) return true;
    return m_fnSend(wMainCmdID, wSubCmdID, wDataSize > 0 ? pData : nullptr, wDataSize);
}

bool CRoomService::SendData(const uint32_t dwSocketID, const uint16_t wMainCmdID,
                            const uint16_t wSubCmdID, const void* const pData1,
                            const uint16_t wDataSize1, const void* const pData2,
                            const uint16_t wDataSize2) {
    // The sum is taken in 32 bits because 65000 + 1000 would wrap to 464 in 16 bits; here it is
    // 66000 and is refused. This also keeps the size cast below lossless.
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
    // A room has a single player, so a batch is one ordinary send.
    return SendData(0, wMainCmdID, wSubCmdID, pData, wDataSize);
}

void CRoomService::RandAndroidInfo(tagServerUserData* const pUserData) {
    if (pUserData != nullptr) m_Names.RandAndroidInfo(*pUserData);
}
