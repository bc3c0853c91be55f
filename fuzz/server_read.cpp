// Bytes from client connections to the room server's read path (CRoomConnection::OnBytes):
// well-scrambled packets of any command and body, raw bytes (bad heads, sizes, junk keys),
// arbitrary splits of the stream, time passing with the robots playing, drops and
// reconnections to a dropped hand, at the room server's shared tables (connections that are
// not closed stay at their tables while the next one comes). Everything the server writes back must
// be a packet that the client can unscramble, within the size limits.
//
// Input: records [op][...]:
//   op 0: packet   [main][sub][len lo][len hi][bytes...][split]  scrambled as the client does
//   op 1: raw      [len][bytes...]                              fed as they are
//   op 2: time     [frames]                                     100 ms steps, keep-alive
//   op 3: drop     []                                           the connection closes
//   op 4: logon    [user id][digest]                            a well-formed logon packet
//   op 5: keep     []                                           the connection stays, silent
//   op 6: pending  []                                           the next logon waits...
//   op 7: resume   []                                           ...until its place comes

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Base/TemporaryFile.h"
#include "Network/CPacketScrambler.h"
#include "Network/RoomCommands.h"
#include "Network/RoomPacket.h"
#include "Room/CRoomConnection.h"
#include "Room/CRoomService.h"
#include "Room/CRoomTables.h"
#include "Server/CGameServiceManager.h"

namespace {

constexpr uint16_t kMains[] = {MAIN_KEEP_ALIVE, MAIN_LOGON, MAIN_USER,    MAIN_SERVER_INFO,
                               MAIN_GAME,       MAIN_FRAME, MAIN_PRESENT, MAIN_MATCH};

struct Reader {
    const uint8_t* p;
    size_t n;
    bool Byte(uint8_t& out) {
        if (n == 0) return false;
        out = *p++;
        --n;
        return true;
    }
};

class Harness {
public:
    Harness() {
        CGameServiceManager manager;
        manager.GetGameServiceAttrib(m_Attrib);
        m_Option.wMaxConnect = 5;
        m_Option.wRoomNumber = 105;
        m_Option.wServiceType = 1;
        m_Option.wTableCount = 1;
        m_Option.lCellScore = 1;
    }

    void Run(Reader in) {
        Open();
        uint8_t op = 0;
        while (in.Byte(op)) {
            switch (op % 8) {
                case 0:
                    if (!Packet(in)) return Finish();
                    break;
                case 1:
                    if (!Raw(in)) return Finish();
                    break;
                case 2:
                    Time(in);
                    break;
                case 3:
                    Close();
                    Open();
                    break;
                case 5:
                    Keep();
                    break;
                case 6:
                    m_bPendNext = true;
                    break;
                case 7:
                    Resume();
                    break;
                case 4:
                    if (!Logon(in)) return Finish();
                    break;
            }
        }
        Finish();
    }

private:
    void Open() {
        m_Client = CPacketScrambler(CPacketScrambler::Side::Client);
        m_bClean = true;
        const uint64_t qwID = ++m_qwNextID;
        m_pConnection = std::make_unique<CRoomConnection>(
            [this, qwID](const uint8_t* d, size_t n) { return OnWrite(qwID, d, n); },
            [this, qwID](CMD_GR_LogonByUserID& logon) {
                // A logon that waits for a check, as with the web service's accounts.
                if (m_bPendNext) {
                    m_bPendNext = false;
                    m_PendingLogon = logon;
                    CRoomConnection::Place place;
                    place.bPending = true;
                    return place;
                }
                return PlaceOf(qwID, logon);
            });
        m_ConnectionID = qwID;
    }

    // Each identity keeps its coins under its own key, as the room server does.
    CRoomConnection::Place PlaceOf(const uint64_t qwID, CMD_GR_LogonByUserID& logon) {
        const std::string digest(logon.szPassword,
                                 strnlen(logon.szPassword, sizeof(logon.szPassword)));
        const uint32_t dwClaimed = logon.dwUserID;  // (a packed field: copied)
        const std::string key = digest.empty() ? "" : "UserScore." + std::to_string(dwClaimed);
        return m_Tables.Enter(qwID, logon, key, "", base::Clock::NowMs());
    }

    // The pending logon's place arrives (a resume of a connection not waiting is refused).
    void Resume() {
        if (m_pConnection == nullptr) return;
        const bool bWaiting = m_pConnection->IsLogonPending();
        CMD_GR_LogonByUserID logon = m_PendingLogon;
        CRoomConnection::Place place =
            bWaiting ? PlaceOf(m_ConnectionID, logon) : CRoomConnection::Place{};
        if (!m_pConnection->ResumeLogon(std::move(place), logon)) {
            if (bWaiting) {
                Close();
                Open();
            }
        }
    }

    void Close() {
        if (m_pConnection == nullptr) return;
        m_Tables.Leave(m_ConnectionID, *m_pConnection, base::Clock::NowMs());
        m_pConnection.reset();
    }

    // The connection stays at its table, silent; the next one is a new player (a table full
    // of kept ones makes the next logon go to another table; only a few are kept).
    void Keep() {
        if (m_pConnection == nullptr || m_Kept.size() >= 4) return;
        m_Kept.push_back({m_ConnectionID, std::move(m_pConnection)});
        Open();
    }

    void Finish() {
        Close();
        for (auto& [id, pConnection] : m_Kept)
            m_Tables.Leave(id, *pConnection, base::Clock::NowMs());
        m_Kept.clear();
        m_Tables.Clear();
    }

    // What the server writes is a whole packet the client can read back.
    bool OnWrite(const uint64_t qwID, const uint8_t* const pData, const size_t dwSize) {
        if (dwSize < PACKET_HEAD_SIZE || dwSize > SOCKET_PACKET_SIZE) __builtin_trap();
        if (static_cast<size_t>(pData[2] | (pData[3] << 8)) != dwSize) __builtin_trap();
        // (a kept connection's client is not followed: its packets are only framed)
        if (!m_bClean || qwID != m_ConnectionID) return true;
        uint8_t cbBuffer[SOCKET_PACKET_SIZE + SCRAMBLE_SLACK] = {};
        std::memcpy(cbBuffer, pData, dwSize);
        const uint16_t wPlain =
            m_Client.CrevasseBuffer(cbBuffer, static_cast<uint16_t>(dwSize), sizeof(cbBuffer));
        if (wPlain == 0 || !CPacketScrambler::VerifyCheckCode(cbBuffer, wPlain)) __builtin_trap();
        return true;
    }

    // Feeds bytes in two parts split at any point; false once the connection closed.
    bool Feed(const uint8_t* const pData, const size_t dwSize, const size_t dwSplit) {
        if (m_pConnection == nullptr) return false;
        const size_t dwFirst = dwSplit < dwSize ? dwSplit : dwSize;
        bool bOpen = m_pConnection->OnBytes(pData, dwFirst);
        if (bOpen && dwSize > dwFirst)
            bOpen = m_pConnection->OnBytes(pData + dwFirst, dwSize - dwFirst);
        if (!bOpen) {
            // Closed: a refused connection accepts nothing more.
            if (m_pConnection->OnBytes(pData, dwSize)) __builtin_trap();
            Close();
            Open();
        }
        return true;
    }

    bool Send(const uint16_t wMain, const uint16_t wSub, const uint8_t* const pBody,
              const uint16_t wBody, const size_t dwSplit) {
        uint8_t cbBuffer[SOCKET_PACKET_SIZE + SCRAMBLE_SLACK] = {};
        cbBuffer[4] = static_cast<uint8_t>(wMain);
        cbBuffer[5] = static_cast<uint8_t>(wMain >> 8);
        cbBuffer[6] = static_cast<uint8_t>(wSub);
        cbBuffer[7] = static_cast<uint8_t>(wSub >> 8);
        if (wBody > 0) std::memcpy(cbBuffer + PACKET_HEAD_SIZE, pBody, wBody);
        const uint16_t wSize = m_Client.EncryptBuffer(
            cbBuffer, static_cast<uint16_t>(PACKET_HEAD_SIZE + wBody), sizeof(cbBuffer));
        if (wSize == 0) return true;  // too large for a first packet: nothing sent
        return Feed(cbBuffer, wSize, dwSplit);
    }

    bool Packet(Reader& in) {
        uint8_t cbMain = 0, cbSub = 0, cbLo = 0, cbHi = 0, cbSplit = 0;
        if (!in.Byte(cbMain) || !in.Byte(cbSub) || !in.Byte(cbLo) || !in.Byte(cbHi)) return false;
        const uint16_t wMain = cbMain < 0xF0 ? kMains[cbMain % 8] : cbMain;
        size_t dwLen = static_cast<size_t>(cbLo | (cbHi << 8)) % (MAX_SEND_BODY_SIZE + 1);
        if (dwLen > in.n) dwLen = in.n;
        const uint8_t* const pBody = in.p;
        in.p += dwLen;
        in.n -= dwLen;
        in.Byte(cbSplit);
        return Send(wMain, cbSub, pBody, static_cast<uint16_t>(dwLen), cbSplit);
    }

    bool Raw(Reader& in) {
        uint8_t cbLen = 0;
        if (!in.Byte(cbLen)) return false;
        const size_t dwLen = cbLen < in.n ? cbLen : in.n;
        m_bClean = false;  // the client's scrambler no longer matches the server's
        const uint8_t* const pData = in.p;
        in.p += dwLen;
        in.n -= dwLen;
        return Feed(pData, dwLen, dwLen / 2);
    }

    void Time(Reader& in) {
        uint8_t cbFrames = 0;
        in.Byte(cbFrames);
        for (uint8_t i = 0; i < cbFrames % 64 && m_pConnection != nullptr; ++i) {
            base::Clock::AdvanceMs(100);
            m_Tables.Update(base::Clock::NowMs());
        }
        if (m_pConnection != nullptr) m_pConnection->SendKeepAlive(base::Clock::NowMs() + 1);
    }

    bool Logon(Reader& in) {
        uint8_t cbUser = 0, cbDigest = 0;
        if (!in.Byte(cbUser) || !in.Byte(cbDigest)) return false;
        const std::string digest(32, static_cast<char>('a' + cbDigest % 3));
        const CMD_GR_LogonByUserID logon =
            room::MakeLogon(0, 0, 0, cbUser % 4, cbDigest % 4 == 3 ? "" : digest.c_str());
        return Send(MAIN_LOGON, SUB_GR_LOGON_USERID, reinterpret_cast<const uint8_t*>(&logon),
                    sizeof(logon), cbUser);
    }

    tagGameServiceAttrib m_Attrib{};
    tagGameServiceOption m_Option{};
    CPacketScrambler m_Client{CPacketScrambler::Side::Client};
    bool m_bClean = true;
    std::unique_ptr<CRoomConnection> m_pConnection;
    uint64_t m_ConnectionID = 0;
    bool m_bPendNext = false;
    CMD_GR_LogonByUserID m_PendingLogon{};
    uint64_t m_qwNextID = 0;
    std::vector<std::pair<uint64_t, std::unique_ptr<CRoomConnection>>> m_Kept;
    CRoomTables m_Tables{&m_Attrib, &m_Option, tagRoomRules{}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The rooms' settings store, removed when the run ends.
    static const base::TemporaryFile settings("zevad-fuzz-server-settings-");
    static const bool bReady = [] {
        base::SettingsStore::SetSharedPath(settings.Path());
        return true;
    }();
    (void)bReady;
    base::Clock::UseManual(0, 1'700'000'000);
    srand48(static_cast<long>(size));
    static Harness harness;  // the rooms keep class-wide pointers to its attributes
    harness.Run(Reader{data, size});
    return 0;
}
