/*
 * Drives a table from outside by the same entries a server uses: socket events and timer events.
 * Init builds the table and seats three users, Send and Fire hand it one event, and SyncTimers
 * then reads the new service calls to learn which timers are pending. The free Check functions
 * compare a Snapshot taken before an event, or the records sent since, with the rules of the game.
 * PolicyDriver joins these parts: it picks an event for the current status, performs it and runs
 * the checks. Init must succeed before any event is sent.
 */
#pragma once
// A real table frame with the real table game, three signed-on users, a
// recording service frame and a timer list built from what the table asked the
// service for. Shared by the table tests and the table fuzz target, so it uses
// no test framework; checks report a text ("" when all holds).

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../Server/TableDoubles.h"
#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Logic/CLandLogic.h"
#include "Server/CMD_Game.h"
#include "Server/CServerUserManager.h"
#include "Server/CTableFrame.h"
#include "Server/CTableFrameSink.h"

namespace harness {

// Main command of the game's own records; Records leaves out data sent under any other.
constexpr uint16_t kMainGame = 100;

// The game module of the table game under test.
class GameModule : public IGameServiceManager {
public:
    // Nothing to free: the module is a plain member of TableHarness.
    void Release() override {}
    // The cast comes before the conversion to void*, so that the caller gets the address of the
    // very interface it asked for. An unknown id gives null.
    void* QueryInterface(const _GUID& guid, uint32_t) override {
        if (guid == IID_IGameServiceManager) return static_cast<IGameServiceManager*>(this);
        if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
        return nullptr;
    }
    void GetGameServiceAttrib(tagGameServiceAttrib&) override {}
    bool RectifyServiceOption(tagGameServiceOption* p) override { return p != nullptr; }
    // The leading :: matters: without it the name would mean this method, which would call itself
    // without end.
    void* CreateTableFrameSink(const _GUID& guid, uint32_t ver) override {
        return ::CreateTableFrameSink(guid, ver);
    }
    void* CreateAndroidUserItemSink(const _GUID&, uint32_t) override { return nullptr; }
};

// A table whose room forbids negative scores (caps and revenue apply).
class CappedTableFrame : public CTableFrame {
public:
    bool IsNegativeForbidden() const override { return true; }
};

// One pending timer: the clock is moved on by elapse milliseconds when it fires, and param goes
// back to the table unchanged.
struct Timer {
    uint32_t elapse = 0;
    uint32_t param = 0;
};

// What a test can vary about the room and its users. The arrays are indexed by chair; by default
// chair 0 is a person and the other two are robots.
struct Options {
    bool capped = false;
    uint16_t roomNumber = 105;
    uint16_t serviceType = 1;
    uint16_t revenueRate = 0;
    int32_t cellScore = 1;
    bool robots[3] = {false, true, true};
    int64_t scores[3] = {100000, 100000, 100000};
    uint32_t extra[3] = {0, 0, 0};
};

// Owns what the table points to. The table gets the addresses of service, module, attrib and
// option, so the harness must stay in place and outlive the table; Shutdown releases the table.
class TableHarness {
public:
    tagGameServiceAttrib attrib{};
    tagGameServiceOption option{};
    doubles::RecordingServiceFrame service;
    GameModule module;
    CServerUserManager users;
    CTableFrame* table = nullptr;
    CTableFrameSink* game = nullptr;
    // Indexed by chair. ChairOf finds a chair by comparing these pointers.
    IServerUserItem* seated[3] = {};
    // Pending timers by id. Setting an id again replaces its entry, so one timer an id is kept.
    std::map<uint32_t, Timer> timers;
    size_t seenCalls = 0;  // service calls already read for timers

    // Builds everything in the order of need: settings path, room data, shared pointers, table,
    // then users. Stops with false at the first step that fails; a table made by then is kept for
    // Shutdown to release.
    bool Init(const Options& o, const std::string& settingsPath) {
        base::SettingsStore::SetSharedPath(settingsPath);
        CTableFrame::ResetConfig();
        attrib = {};
        attrib.wKindID = 105;
        attrib.wChairCount = 3;
        option = {};
        option.wMaxConnect = 1;
        option.wRoomNumber = o.roomNumber;
        option.wServiceType = o.serviceType;
        option.wRevenueRate = o.revenueRate;
        option.wTableCount = 1;
        option.lCellScore = o.cellScore;
        // Static pointers shared by all user items, so they are set before the first user is made.
        // They point into this harness, and Shutdown clears them.
        CServerUserItem::m_pGameServiceAttrib = &attrib;
        CServerUserItem::m_pGameServiceOption = &option;
        table = o.capped ? new CappedTableFrame() : new CTableFrame();
        const tagTableFrameParameter parameter{static_cast<IUnknownEx*>(&service), &module, &attrib,
                                               &option};
        if (!table->InitTableFrame(0, parameter)) return false;
        game = static_cast<CTableFrameSink*>(table->GetTableFrameSink());
        for (uint16_t chair = 0; chair < 3; ++chair) {
            tagServerUserData data{};
            data.cbUserStatus = USER_FREE;
            // The user starts free and at no table; PerformSitDownAction below does the seating.
            data.wTableID = INVALID_TABLE;
            data.wChairID = INVALID_CHAIR;
            // Chairs 0, 1 and 2 get the user ids 100, 101 and 102.
            data.dwUserID = 100u + chair;
            data.dwExtraValue = o.extra[chair];
            CopyTextField(data.szName, ("user" + std::to_string(chair)).c_str());
            data.UserScoreInfo.lScore = o.scores[chair];
            seated[chair] = users.ActiveUserItem(data, 0, chair, "");
            if (seated[chair] == nullptr) return false;
            // Marked before sitting down, so the table sees the user as a robot or a person from
            // the start.
            seated[chair]->SetAndroidUser(o.robots[chair]);
            if (!table->PerformSitDownAction(chair, seated[chair], nullptr)) return false;
        }
        return true;
    }

    // Can be called twice or before Init, since a null table is skipped. The table goes first,
    // while the shared pointers still lead to the room data.
    void Shutdown() {
        if (table != nullptr) table->Release();
        table = nullptr;
        // Belongs to the table just released, so the pointer must not be used again.
        game = nullptr;
        CTableFrame::ResetConfig();
        CServerUserItem::m_pGameServiceAttrib = nullptr;
        CServerUserItem::m_pGameServiceOption = nullptr;
    }

    // Every user readies; the third ready starts the hand.
    void ReadyAll() {
        for (IServerUserItem* user : seated) table->OnEventSocketFrame(2, nullptr, 0, user);
        SyncTimers();
    }

    // Readies again after a hand: the first ready stands a user up (a fresh
    // table), so sit down again, then ready.
    void NextHand() {
        for (uint16_t chair = 0; chair < 3; ++chair) {
            IServerUserItem* user = seated[chair];
            table->OnEventSocketFrame(2, nullptr, 0, user);
            if (user->GetTableID() == INVALID_TABLE) {
                table->PerformSitDownAction(chair, user, nullptr);
                table->OnEventSocketFrame(2, nullptr, 0, user);
            }
        }
        SyncTimers();
    }

    uint8_t Status() { return table->GetGameStatus(); }

    // Replays the service calls not yet read, in the order they were made: a set followed by a
    // kill leaves no timer, a kill followed by a set leaves one. seenCalls keeps a call from being
    // applied twice, which could bring back a timer that has already fired.
    void SyncTimers() {
        for (; seenCalls < service.calls.size(); ++seenCalls) {
            const doubles::ServiceCall& call = service.calls[seenCalls];
            if (call.what == "settimer") timers[call.a] = {call.b, call.d};
            if (call.what == "killtimer") timers.erase(call.a);
        }
    }

    bool HasTimer(uint32_t id) {
        SyncTimers();
        return timers.count(id) != 0;
    }

    // Fires a pending one-shot timer; false when it is not set.
    bool Fire(uint32_t id) {
        SyncTimers();
        auto it = timers.find(id);
        if (it == timers.end()) return false;
        // Copied, because the erase below ends the life of the entry.
        const Timer timer = it->second;
        // Erased before the event, so that a timer the table sets again under the same id is
        // stored by the SyncTimers below and stays.
        timers.erase(it);
        // The clock moves by the full time first, so the table sees the time at which the timer
        // was due.
        base::Clock::AdvanceMs(timer.elapse);
        table->OnEventTimer(id, timer.param);
        SyncTimers();
        return true;
    }

    // Hands one game command to the table as if the chair's user had sent it, and returns the
    // table's verdict. The chair must be 0 to 2, as it indexes seated without a check. Timers are
    // up to date on return.
    bool Send(uint16_t chair, uint16_t sub, const void* data, uint16_t size) {
        const bool result = table->OnEventSocketGame(sub, data, size, seated[chair]);
        SyncTimers();
        return result;
    }
    // The answer travels as one byte, 1 for yes and 0 for no, as in Snag and Show.
    bool Call(uint16_t chair, bool yes) {
        const uint8_t b = yes ? 1 : 0;
        return Send(chair, SUB_C_CALL_LORD, &b, 1);
    }
    bool Snag(uint16_t chair, bool yes) {
        const uint8_t b = yes ? 1 : 0;
        return Send(chair, SUB_C_SNAG_LORD, &b, 1);
    }
    bool Show(uint16_t chair, bool yes) {
        const uint8_t b = yes ? 1 : 0;
        return Send(chair, SUB_C_LORD_BRIGHT_CARD, &b, 1);
    }
    bool Pass(uint16_t chair) { return Send(chair, SUB_C_PASS_CARD, nullptr, 0); }
    bool Trustee(uint16_t chair, uint8_t state) {
        return Send(chair, SUB_C_USER_TRUSTEE, &state, 1);
    }
    bool Play(uint16_t chair, uint8_t type, const uint8_t* cards, uint8_t count) {
        CMD_C_OutCard record{};
        record.cbCardType = type;
        // The size depends on the number of cards, and only that much of the record is sent.
        const uint16_t size = SetOutCardData(record, cards, count);
        return Send(chair, SUB_C_OUT_CARD, &record, size);
    }
    bool Play(uint16_t chair, const tagOutCardResult& play) {
        return Play(chair, play.cbCardType, play.cbResultCard, play.cbCardCount);
    }

    // The chair of a user, or INVALID_CHAIR.
    uint16_t ChairOf(const IServerUserItem* user) const {
        for (uint16_t i = 0; i < 3; ++i)
            if (seated[i] == user) return i;
        return INVALID_CHAIR;
    }

    // Game records sent since a call index, optionally of one sub-command.
    std::vector<doubles::ServiceCall> Records(size_t from, int sub = -1) const {
        std::vector<doubles::ServiceCall> out;
        for (size_t i = from; i < service.calls.size(); ++i) {
            const doubles::ServiceCall& call = service.calls[i];
            // Timer calls and other entries share the list with the data records and are passed
            // over.
            if (call.what != "data" || call.main != kMainGame) continue;
            if (sub >= 0 && call.sub != sub) continue;
            out.push_back(call);
        }
        return out;
    }

    // The least play that beats the turn, or a pass (false) when none does.
    bool LeastPlay(uint16_t chair, tagOutCardResult& play) const {
        CLandLogic logic;
        // The search needs the table's wild card, or it would miss plays that use one.
        logic.SetLaiZi(game->GetLaiZiCard());
        std::memset(&play, 0, sizeof(play));
        return logic.SearchOutCard(game->GetHandCard(chair), game->GetHandCount(chair),
                                   game->GetTurnCardData(), game->GetTurnCardCount(),
                                   game->GetTurnCardType(), &play);
    }
};

// The table state as seen from outside, for the checks between two events.
struct Snapshot {
    uint8_t status = 0;
    uint8_t hands[3][LAND_MAX_COUNT] = {};
    uint8_t counts[3] = {};
    uint8_t back[3] = {};
    uint8_t turnType = 0, turnCount = 0;
    uint8_t turn[LAND_MAX_COUNT] = {};
    uint8_t laizi = 0;
    uint16_t land = INVALID_CHAIR, current = INVALID_CHAIR;

    static Snapshot Take(TableHarness& h) {
        Snapshot s;
        s.status = h.Status();
        for (uint16_t i = 0; i < 3; ++i) {
            // The whole hand array is copied, so places past counts[i] may hold anything; readers
            // must stop at the count.
            s.counts[i] = h.game->GetHandCount(i);
            std::memcpy(s.hands[i], h.game->GetHandCard(i), LAND_MAX_COUNT);
        }
        std::memcpy(s.back, h.game->GetBackCard(), 3);
        s.turnType = h.game->GetTurnCardType();
        s.turnCount = h.game->GetTurnCardCount();
        std::memcpy(s.turn, h.game->GetTurnCardData(), LAND_MAX_COUNT);
        s.laizi = h.game->GetLaiZiCard();
        s.land = h.game->GetLandUser();
        s.current = h.game->GetCurrentUser();
        return s;
    }
};

// Two digits and a space for each card, so 0x05 and 0x4E give "05 4E " with a space at the end.
// Messages built from it rely on that space.
inline std::string Hex(const uint8_t* cards, size_t n) {
    std::string out;
    char buf[8];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof(buf), "%02X ", cards[i]);
        out += buf;
    }
    return out;
}

// Cards of the running hand: hands, played cards and (until the landlord takes
// them) the bottom cards are exactly the deck, each card once.
inline std::string CheckCardsConserved(TableHarness& h) {
    const uint8_t status = h.Status();
    // Outside a hand there are no cards to account for.
    if (status == GAME_STATUS_FREE) return "";
    // One counter for each possible byte, so even a value that is no card can be counted without
    // leaving the array.
    int seen[256] = {};
    int total = 0;
    for (uint16_t i = 0; i < 3; ++i) {
        const uint8_t count = h.game->GetHandCount(i);
        // Checked before the loop, which would otherwise read past the hand.
        if (count > LAND_MAX_COUNT) return "hand count above 20";
        for (uint8_t k = 0; k < count; ++k) ++seen[h.game->GetHandCard(i)[k]], ++total;
        const uint8_t played = h.game->GetPlayedCount(i);
        for (uint8_t k = 0; k < played; ++k) ++seen[h.game->GetPlayedCard(i)[k]], ++total;
    }
    // Before status 103 the bottom cards lie apart. From then on they are in the landlord's hand,
    // and adding them here would count them twice.
    if (status < GAME_STATUS_BRIGHT) {
        for (uint8_t k = 0; k < 3; ++k) ++seen[h.game->GetBackCard()[k]], ++total;
    }
    if (total != LAND_FULL_COUNT) return "cards in play: " + std::to_string(total);
    for (uint8_t card : CLandLogic::m_cbCardData) {
        // The total alone would miss one card held twice while another is gone, which still makes
        // 54. Together the two checks also rule out values that are not in the deck.
        if (seen[card] != 1) return "card " + Hex(&card, 1) + "seen " + std::to_string(seen[card]);
    }
    return "";
}

// Status moves only along 0 -> 100 -> 101 -> 102 -> 103 -> 104 -> 0; any status
// may fall back to 0 (a dismissal or a player leaving), 0 goes only to 100.
inline bool IsStatusStep(uint8_t from, uint8_t to) {
    if (from == to || to == GAME_STATUS_FREE) return true;
    if (from == GAME_STATUS_FREE) return to == GAME_STATUS_SEND;
    // One step at a time: 101 to 102 passes, 101 to 103 does not, and nothing follows 104 but 0.
    return to == from + 1 && to <= GAME_STATUS_PLAY;
}

// Every play the table accepted between two snapshots came from the hand of
// the chair that made it, has its type, and beat the turn it answered.
inline std::string CheckPlays(TableHarness& h, const Snapshot& before, size_t fromCall) {
    CLandLogic logic;
    // Taken from the snapshot, because the event may have ended the hand and changed the table's
    // own value.
    logic.SetLaiZi(before.laizi);
    uint16_t plays = 0;
    for (const doubles::ServiceCall& call : h.Records(fromCall, SUB_S_OUT_CARD)) {
        CMD_S_OutCard out{};
        if (!ReadOutCard(call.data.data(), static_cast<uint16_t>(call.data.size()), out))
            return "bad CMD_S_OutCard size";
        if (h.ChairOf(call.user) != 0) continue;  // each play once, on chair 0's copy
        if (++plays > 1) return "two plays in one event";
        const uint16_t chair = out.wOutCardUser;
        // The range test comes first, since the chair indexes the snapshot's hands below.
        if (chair > 2 || chair != before.current) return "play out of turn";
        uint8_t original[LAND_MAX_COUNT] = {};
        // A wild card is sent as the card it stands for, so the played cards are turned back into
        // the cards held before the hand is searched.
        logic.GetOriginalCard(out.cbCardData, out.cbCardCount, original);
        uint8_t hand[LAND_MAX_COUNT];
        std::memcpy(hand, before.hands[chair], LAND_MAX_COUNT);
        for (uint8_t i = 0; i < out.cbCardCount; ++i) {
            // Each match is set to 0 in the copied hand, so one card cannot serve twice: a play of
            // two 0x05 from a hand with one fails on the second. The search ends at the count and
            // ignores the places after it.
            uint8_t* at = std::find(hand, hand + before.counts[chair], original[i]);
            if (at == hand + before.counts[chair])
                return "played a card not held: " + Hex(original, out.cbCardCount);
            *at = 0;
        }
        tagOutCardResult read{};
        if (!logic.IsCardType(original, out.cbCardCount, out.cbCardType, &read))
            return "play is not its type: " + Hex(out.cbCardData, out.cbCardCount);
        // A turn count of 0 means the chair led, so there was nothing to beat. The comparison uses
        // the cards as sent, with wild cards in their assumed values.
        if (before.turnCount != 0 &&
            !logic.CompareCard(before.turn, before.turnCount, before.turnType, out.cbCardData,
                               out.cbCardCount, out.cbCardType))
            return "play does not beat the turn";
    }
    return "";
}

// The landlord's raw score is minus the farmers' sum in every normal end.
inline std::string CheckGameEnd(const std::vector<uint8_t>& data) {
    CMD_S_GameEnd end{};
    if (!ReadGameRecord(data.data(), static_cast<uint16_t>(data.size()), end))
        return "bad CMD_S_GameEnd size";
    int total = 0;
    for (uint8_t c : end.cbCardCount) total += c;
    if (total > LAND_FULL_COUNT) return "game end holds too many cards";
    // Added in 64 bits, as three 32-bit scores could overflow. A landlord at -6 with farmers at 3
    // and 3 gives 0.
    const int64_t sum = int64_t{end.lRawScore[0]} + end.lRawScore[1] + end.lRawScore[2];
    bool flee = false;
    for (uint8_t f : end.cbResultFlag) flee = flee || f == GAME_RESULT_FLEE;
    bool scored = false;
    for (int32_t s : end.lRawScore) scored = scored || s != 0;
    // A hand that ended by a player fleeing is left out, since its scores need not balance.
    if (scored && !flee && sum != 0) return "raw scores do not add up to 0";
    return "";
}

}  // namespace harness

namespace harness {

// Plays hands with a simple policy: random bids, the least beating play or a
// pass, now and then a time-out. Checks every invariant after each event.
class PolicyDriver {
public:
    // The multiplier spreads neighbouring seeds apart and wraps at 32 bits. Adding 1 starts seed 0
    // at state 1, because a state of 0 would make Next return 0 for good. The harness is held by
    // reference and must outlive the driver.
    explicit PolicyDriver(TableHarness& h, uint32_t seed) : m_h(h), m_rng(seed * 2654435761u + 1) {}

    std::vector<uint8_t> statuses;               // every status the table went through
    std::vector<std::vector<uint8_t>> gameEnds;  // chair 0's copies
    int events = 0;

    // One event; "" or the broken invariant.
    std::string Step() {
        // State and call index are both taken before the event, so the checks below see just what
        // this event changed.
        const Snapshot before = Snapshot::Take(m_h);
        const size_t from = m_h.service.calls.size();
        const uint16_t c = before.current;
        // About one event in 16 is a time-out. The number is drawn in every status, even where it
        // is not used.
        const bool timeOut = Next() % 16 == 0;
        switch (before.status) {
            // After the deal no chair can act; only the timer moves the table on.
            case GAME_STATUS_SEND:
                if (!m_h.Fire(TIMER_START_CALL)) return "no start-call timer after the deal";
                break;
            case GAME_STATUS_CALL:
            case GAME_STATUS_SNAG:
            case GAME_STATUS_BRIGHT:
                // No chair to act for; going on would index the seats with an invalid number.
                if (c > 2) return "no current chair while bidding";
                if (timeOut) {
                    if (!m_h.Fire(TIMER_TURN)) return "no turn timer while bidding";
                } else if (before.status == GAME_STATUS_CALL) {
                    if (!m_h.Call(c, Next() % 3 == 0)) return "call refused";
                } else if (before.status == GAME_STATUS_SNAG) {
                    if (!m_h.Snag(c, Next() % 4 == 0)) return "snag refused";
                } else if (!m_h.Show(c, Next() % 3 == 0)) {
                    return "show refused";
                }
                break;
            case GAME_STATUS_PLAY: {
                if (c > 2) return "no current chair in play";
                if (timeOut) {
                    if (!m_h.Fire(TIMER_TURN)) return "no turn timer in play";
                    break;
                }
                tagOutCardResult play{};
                // The search uses the same rules as the table, so a play it finds must be
                // accepted; a refusal is reported as an error.
                if (m_h.LeastPlay(c, play)) {
                    if (!m_h.Play(c, play))
                        return "honest play refused: " + Hex(play.cbResultCard, play.cbCardCount) +
                               "type " + std::to_string(play.cbCardType) + " on turn " +
                               Hex(before.turn, before.turnCount);
                } else {
                    // A chair that leads has no turn to beat and must always find a play, so
                    // passing is only tried against a turn.
                    if (before.turnCount == 0) return "no lead found";
                    if (!m_h.Pass(c)) return "pass refused";
                }
                break;
            }
            // Also reached with GAME_STATUS_FREE, so Step may only be called while a hand is
            // running.
            default:
                return "unknown status";
        }
        ++events;
        const uint8_t now = m_h.Status();
        // One event may move the status by one step at most, or end the hand.
        if (!IsStatusStep(before.status, now))
            return "status " + std::to_string(before.status) + " -> " + std::to_string(now);
        if (now != before.status) statuses.push_back(now);
        std::string error = CheckPlays(m_h, before, from);
        if (error.empty()) error = CheckCardsConserved(m_h);
        if (!error.empty()) return error;
        // The end record goes to several users, so only the copy for chair 0 is checked and kept.
        for (const doubles::ServiceCall& call : m_h.Records(from, SUB_S_GAME_END)) {
            if (m_h.ChairOf(call.user) != 0) continue;
            error = CheckGameEnd(call.data);
            if (!error.empty()) return error;
            gameEnds.push_back(call.data);
        }
        return "";
    }

    // Plays the running hand to its end.
    std::string PlayHand(int maxEvents = 400) {
        // The starting status is noted here, as Step adds a status only when it changes.
        statuses.push_back(m_h.Status());
        // The limit turns a hand that never ends into an error text instead of an endless loop.
        for (int i = 0; i < maxEvents; ++i) {
            if (m_h.Status() == GAME_STATUS_FREE) return "";
            const std::string error = Step();
            if (!error.empty()) return error;
        }
        return "hand did not end in " + std::to_string(maxEvents) + " events";
    }

private:
    // A 32-bit xorshift: the same seed gives the same row of numbers, so a failing run can be
    // repeated. From state 1 the first number is 270369, whose remainder by 16 is 1, so that step
    // is no time-out.
    uint32_t Next() {
        m_rng ^= m_rng << 13;
        m_rng ^= m_rng >> 17;
        m_rng ^= m_rng << 5;
        return m_rng;
    }
    TableHarness& m_h;
    uint32_t m_rng;
};

}  // namespace harness
