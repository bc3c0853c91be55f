#pragma once
// One TCP connection of the room server: reads into its CRoomConnection, writes its packets in
// order (a reader that falls a megabyte behind is closed), sends keep-alives, closes itself
// when silent too long, and writes its hand history when the server keeps them.

#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "Room/CRoomConnection.h"

class CRoomServer;
class CHandTranscript;

class CRoomSession : public std::enable_shared_from_this<CRoomSession> {
public:
    using SteadyClock = std::chrono::steady_clock;

    CRoomSession(CRoomServer& server, asio::ip::tcp::socket socket, uint64_t qwID);
    ~CRoomSession();
    void Start();
    void Close();
    // The place of the connection's pending logon (refused: the connection closes).
    void ResumeLogon(CRoomConnection::Place place, const CMD_GR_LogonByUserID& logon);
    // Keep-alive and idleness.
    void Tick(SteadyClock::time_point now);
    bool Closed() const { return m_bClosed; }
    uint64_t ID() const { return m_qwID; }

private:
    bool Write(const uint8_t* pData, size_t dwSize);
    void WriteNext();
    void Read();
    void Record(bool bFromServer, uint16_t wMain, uint16_t wSub, const void* pData, uint16_t wSize);

    CRoomServer& m_Server;
    asio::ip::tcp::socket m_Socket;
    uint64_t m_qwID;
    std::unique_ptr<CRoomConnection> m_pConnection;
    std::deque<std::vector<uint8_t>> m_WriteQueue;
    size_t m_dwQueued = 0;
    uint8_t m_cbRead[4096];
    SteadyClock::time_point m_LastRecv = SteadyClock::now();
    SteadyClock::time_point m_NextKeepAlive;
    bool m_bClosed = false;
    // The hand history of this connection, when the server writes them.
    std::unique_ptr<CHandTranscript> m_pTranscript;
    uint32_t m_dwPlayerUserID = 0;
    uint16_t m_wPlayerChair = 0xFFFF;
    bool m_bTranscriptOff = false;
};
