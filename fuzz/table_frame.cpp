// Arbitrary (sub-command, bytes) to the table frame's game and frame entry
// points, its timers and its seat actions, with a table game double that reads
// the records through the size-checking readers.
//
// Input: a sequence of messages, each [kind][sub lo][sub hi][user][length][bytes...].

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../tests/Server/TableDoubles.h"
#include "Base/Clock.h"
#include "Server/CMD_Game.h"
#include "Server/CServerUserManager.h"
#include "Server/CTableFrame.h"

namespace {

// Reads game records like a table game would, then answers as the double does.
class ReadingSink : public doubles::RecordingTableSink {
public:
    // Subs 50 to 54 are test commands that call back into the table, or read a record from the
    // other side, while a message is being handled. Old recorded calls are dropped first so that
    // the list does not grow over a long input.
    bool OnGameMessage(uint16_t sub, const void* d, uint16_t n, IServerUserItem* user) override {
        calls.clear();
        switch (sub) {
            case SUB_C_OUT_CARD: {
                CMD_C_OutCard play{};
                if (!ReadOutCard(d, n, play)) return false;
                CMD_S_OutCard out{};
                // Any play that the client reader accepts must also fit the server's record and be
                // read back from exactly the size that was reported; otherwise the run stops.
                const uint16_t size = SetOutCardData(out, play.cbCardData, play.cbCardCount);
                if (size == 0) __builtin_trap();
                CMD_S_OutCard back{};
                if (!ReadOutCard(&out, size, back)) __builtin_trap();
                table->SendTableData(INVALID_CHAIR, SUB_S_OUT_CARD, &out, size);
                return true;
            }
            case SUB_C_CALL_LORD: {
                CMD_C_CallLord call{};
                return ReadGameRecord(d, n, call);
            }
            case 50: {  // a bright card record from the other side
                CMD_S_LordBrightCard bright{};
                return ReadLordBrightCard(d, n, bright);
            }
            case 51:
                return table->ConcludeGame(n % 2 == 0);
            case 52:
                return table->DismissGame(n > 0 ? "dismissed" : nullptr);
            case 53:
                return table->SendGameMessage(user, "text", n);
            case 54: {
                const uint8_t* b = static_cast<const uint8_t*>(d);
                // The length test comes first, so the four bytes are read only when they exist.
                return n >= 4 && table->SendFlower(b[0], b[1], b[2] == 0 ? 138 : 169, b[3], n & 1);
            }
            default:
                return RecordingTableSink::OnGameMessage(sub, d, n, user);
        }
    }
};

class ReadingModule : public doubles::RecordingGameModule {
public:
    // When the sink lacks the requested interface, nobody else holds it, so it is released here.
    // Otherwise it passes to the caller through the returned pointer.
    void* CreateTableFrameSink(const _GUID& guid, uint32_t ver) override {
        auto* sink = new ReadingSink();
        void* answer = sink->QueryInterface(guid, ver);
        if (answer == nullptr) sink->Release();
        return answer;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    base::Clock::UseManual(0, 1'700'000'000);
    tagGameServiceAttrib attrib{};
    attrib.wChairCount = 3;
    tagGameServiceOption option{};
    option.wServiceType = 0x0A;
    option.wRevenueRate = 30;
    option.lCellScore = 1;
    // Derived from the input's length, so both settings get tried: 9 bytes give 1000, 10 bytes
    // give 0. The users below hold 900, which lies between the two.
    option.lRestrictScore = size % 3 == 0 ? 1000 : 0;
    // A class-wide pointer to a local variable: it is set before any user is created and cleared
    // again before this function returns.
    CServerUserItem::m_pGameServiceOption = &option;
    doubles::RecordingServiceFrame service;
    ReadingModule module;
    CServerUserManager users;
    CTableFrame::ResetConfig();
    CTableFrame* table = new CTableFrame();
    if (!table->InitTableFrame(0, {&service, &module, &attrib, &option})) __builtin_trap();

    // Four users for three chairs: the last starts without a seat, so messages also come from
    // someone who is not at the table.
    IServerUserItem* pool[4];
    for (uint16_t i = 0; i < 4; ++i) {
        tagServerUserData user{};
        user.dwUserID = 100u + i;
        user.wTableID = INVALID_TABLE;
        user.wChairID = INVALID_CHAIR;
        user.cbUserStatus = USER_FREE;
        user.UserScoreInfo.lScore = 900;
        pool[i] = users.ActiveUserItem(user, 0, static_cast<uint16_t>(i + 1), "");
    }
    for (uint16_t chair = 0; chair < 3; ++chair)
        table->PerformSitDownAction(chair, pool[chair], "");

    size_t pos = 0;
    // pos never passes size, so the subtractions below cannot wrap. Fewer than five bytes at the
    // end are ignored.
    while (pos + 5 <= size) {
        const uint8_t kind = data[pos];
        const uint16_t sub = static_cast<uint16_t>(data[pos + 1] | (data[pos + 2] << 8));
        IServerUserItem* user = pool[data[pos + 3] % 4];
        size_t length = data[pos + 4];
        pos += 5;
        // A length of 200 with 12 bytes left becomes 12, and that message is the last.
        if (length > size - pos) length = size - pos;
        const uint8_t* body = data + pos;
        const uint16_t n = static_cast<uint16_t>(length);
        pos += length;
        service.calls.clear();
        switch (kind % 10) {
            case 0:
                table->OnEventSocketGame(sub, body, n, user);
                break;
            case 1:
                table->OnEventSocketFrame(sub, body, n, user);
                break;
            case 2:
                table->OnEventTimer(sub, n);
                break;
            case 3:
                table->SetGameTimer(sub, 1000, 1, n);
                break;
            case 4:
                // Gives chairs 0 to 4, of which 3 and 4 lie beyond wChairCount. The modulo 4 in
                // the cases below likewise lets through one chair too many.
                table->PerformSitDownAction(sub % 5, user, "");
                break;
            case 5:
                table->PerformStandUpAction(user, sub & 1);
                break;
            case 6:
                table->OnUserOffLine(sub % 4);
                break;
            case 7:
                table->OnUserReConnect(sub % 4);
                break;
            case 8:
                // The low byte picks the chair and the high byte is a signed score: 0xFF02 means
                // chair 2 and a score of -1. The kind runs from 1 to 6, so n = 7 gives 2.
                table->WriteUserScore(static_cast<uint16_t>(sub % 4), static_cast<int8_t>(sub >> 8),
                                      0, static_cast<enScoreKind>(1 + n % 6), n, -1);
                break;
            case 9:
                // The shift is at most 47, so a 16-bit value stays below 2^63 and never turns
                // negative.
                table->CalculateRevenue(sub % 4, static_cast<int64_t>(sub) << (n % 48));
                break;
        }
        // Holds after every message, whatever mix of sitting, standing and dropping came before.
        if (table->GetSitUserCount() > 3) __builtin_trap();
    }
    // The table was given pointers to the local service, module and options, so it goes first,
    // while they are still alive.
    table->Release();
    CTableFrame::ResetConfig();
    CServerUserItem::m_pGameServiceOption = nullptr;
    return 0;
}
