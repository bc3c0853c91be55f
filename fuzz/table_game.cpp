// Arbitrary client records to a running table game (every status), mixed with
// timers, honest moves, seat actions and props; the invariants of the hand are
// checked after every message.
//
// Input: a sequence of steps, each [kind][chair][sub][length][bytes...].

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "../tests/Table/TableGameHarness.h"

namespace {

// An empty string means that the check passed; any other text is printed before the trap.
void Check(const std::string& error) {
    if (!error.empty()) {
        std::fprintf(stderr, "broken invariant: %s\n", error.c_str());
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    base::Clock::UseManual(0, 1'700'000'000);
    harness::TableHarness h;
    harness::Options o;
    // The first byte only chooses the room: odd gives 102, even or no input gives 105. The steps
    // start at the byte after it.
    o.roomNumber = size > 0 && (data[0] & 1) ? 102 : 105;
    if (!h.Init(o, "/tmp/zevad-fuzz-table-game.txt")) __builtin_trap();
    h.ReadyAll();
    harness::PolicyDriver driver(h, size);
    size_t pos = 1;
    while (pos + 4 <= size) {
        const uint8_t kind = data[pos] % 8;
        const uint16_t chair = data[pos + 1] % 3;
        const uint8_t sub = data[pos + 2];
        size_t length = data[pos + 3];
        pos += 4;
        if (length > size - pos) length = size - pos;
        const uint8_t* body = data + pos;
        pos += length;

        // The state and the number of service calls before the step. The checks at the end of the
        // loop compare against these, so they judge only what this step did.
        const harness::Snapshot before = harness::Snapshot::Take(h);
        const size_t from = h.service.calls.size();
        switch (kind) {
            case 0:
            case 1:
                h.Send(chair, sub % 10, body, static_cast<uint16_t>(length));
                break;
            case 2: {
                const uint32_t ids[] = {TIMER_TURN,        TIMER_START_CALL,  TIMER_OFFLINE,
                                        TIMER_OFFLINE + 1, TIMER_OFFLINE + 2, TIMER_KICK_OUT};
                const uint32_t id = ids[sub % 6];
                // When Fire does not take the timer, the event goes straight to the table, so
                // timers also arrive when they are not expected. With four or more body bytes the
                // parameter is built from the first three, low byte first: 01 02 00 gives 513.
                if (!h.Fire(id)) {
                    h.table->OnEventTimer(
                        id, length >= 4 ? body[0] | body[1] << 8 | body[2] << 16 : sub);
                    h.SyncTimers();
                }
                break;
            }
            case 3:
                // The driver has moves to make only during a hand, so a free table skips the step.
                if (h.Status() != GAME_STATUS_FREE) {
                    Check(driver.Step());  // an honest move is always taken
                }
                break;
            case 4:
                if (sub & 1)
                    h.table->OnUserOffLine(chair);
                else
                    h.table->OnUserReConnect(chair);
                h.SyncTimers();
                break;
            case 5:
                if (sub % 4 == 0) {
                    h.table->PerformStandUpAction(h.seated[chair], false);
                } else if (sub % 4 == 1) {
                    h.table->DismissGame(nullptr);
                } else {
                    const uint8_t pick = length > 0 ? body[0] : 0;
                    // A remainder of 2 gives props 295 to 297, a remainder of 3 gives 600. A pick
                    // of 7 gives 296, while a pick above 200 replaces either choice with its own
                    // value.
                    uint32_t prop = sub % 4 == 2 ? 295u + pick % 3 : 600u;
                    if (pick > 200) prop = pick;
                    // Use is reported only after the game has allowed it, so a refused prop
                    // changes nothing.
                    if (h.game->IsUsePropEnable(h.seated[chair], prop, 1, nullptr))
                        h.game->OnEventUsePropSuccessed(h.seated[chair], prop, 1, nullptr);
                }
                h.SyncTimers();
                break;
            default:
                // Between hands, players who stood up earlier go back to their own chairs before
                // the next hand starts; without this the hand would lack players. During a hand
                // the chair sends a one-byte frame message instead.
                if (h.Status() == GAME_STATUS_FREE) {
                    for (uint16_t c = 0; c < 3; ++c)
                        if (h.seated[c]->GetTableID() == INVALID_TABLE)
                            h.table->PerformSitDownAction(c, h.seated[c], nullptr);
                    h.NextHand();
                } else {
                    const uint8_t body1 = 0;
                    h.table->OnEventSocketFrame(1, &body1, 1, h.seated[chair]);
                }
                break;
        }
        const uint8_t now = h.Status();
        // Runs after every kind of step: the status change must be a permitted one, then the
        // plays, the card count and any game-end records added since the snapshot are checked.
        if (!harness::IsStatusStep(before.status, now)) __builtin_trap();
        Check(harness::CheckPlays(h, before, from));
        Check(harness::CheckCardsConserved(h));
        for (const doubles::ServiceCall& call : h.Records(from, SUB_S_GAME_END))
            Check(harness::CheckGameEnd(call.data));
    }
    h.Shutdown();
    return 0;
}
