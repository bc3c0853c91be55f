/*
 * Plays the card game at a terminal: one person against two robots, all in one process.
 * RunTerminalGame steps a manual clock, lets the table manager act and then polls the client; when
 * a decision is due, the client calls back into TerminalPlayer, which prints the table, blocks on
 * input and returns a SimChoice. Typed cards pass through PickCards, which finds them in the hand,
 * and then through the server's own rule check before they become a play. Game time moves by the
 * loop's steps, so a player who thinks for long uses none of it.
 */
#include "TerminalGame.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Base/Clock.h"
#include "Logic/CardText.h"
#include "Logic/PlayText.h"
#include "Network/ISocketEventSink.h"
#include "Server/CAndroidUserItemSink.h"
#include "Server/CSingleManager.h"
#include "Server/History/CHandTranscript.h"
#include "SimTableClient.h"

namespace {

const char kPlayHelp[] =
    "  type the cards to play, e.g. 3 3 4 or 10 J Q K A; a suit is optional (10h or 10♥);\n"
    "  SJ and BJ are the small and big joker; a wild card is typed as the card it is\n"
    "  h      the next hint (Enter then plays it)\n"
    "  p      pass (not on a lead)\n"
    "  q      quit\n";

class Terminal {
public:
    explicit Terminal(const TerminalGameOptions& options) : m_Options(options) {}

    // The flush is needed because prompts do not end in a newline and could otherwise stay in the
    // buffer while Ask waits for input.
    void Print(const std::string& text) const {
        std::fputs(text.c_str(), m_Options.pOut);
        std::fflush(m_Options.pOut);
    }
    void Line(const std::string& text) const { Print(text + "\n"); }
    // A line of input without its end; nothing at the end of the input.
    std::optional<std::string> Ask(const std::string& prompt) const {
        Print(prompt);
        std::string text;
        // An int, so that EOF stays distinct from every byte value.
        int ch = 0;
        while ((ch = std::fgetc(m_Options.pIn)) != EOF && ch != '\n')
            text.push_back(static_cast<char>(ch));
        // A last line without a newline is still returned, and the call after it reports the end.
        // An empty line gives an empty string instead of nothing, and Play relies on that
        // difference: Enter takes the hint, the end of the input quits.
        if (ch == EOF && text.empty()) {
            Line("");
            return std::nullopt;
        }
        while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
        while (!text.empty() && text.front() == ' ') text.erase(text.begin());
        return text;
    }
    // Sleeps in real time and leaves the manual game clock alone, so the pace does not change what
    // happens at the table. A pace of zero or less does not wait.
    void Pause() const {
        if (m_Options.nPaceMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_Options.nPaceMs));
    }

private:
    const TerminalGameOptions& m_Options;
};

std::string Lower(std::string text) {
    // The cast matters because tolower is undefined for negative values, and the bytes of a typed
    // ♥ are negative where char is signed.
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// The typed cards taken from the hand: a card with a suit must be held as it is, a card
// without one is any held card of its rank not taken yet.
bool PickCards(const std::string& text, const uint8_t* const pHand, const uint8_t cbCount,
               std::vector<uint8_t>& out, std::string& why) {
    std::vector<cardtext::CardWord> words;
    if (!cardtext::ParseCardWords(text, words, why)) return false;
    if (words.empty()) {
        why = "no cards typed";
        return false;
    }
    // Marks hand positions, not card values, so a rank typed twice needs two held cards: "3 3"
    // takes two different positions or fails.
    std::vector<bool> taken(cbCount, false);
    out.clear();
    // Cards with a suit first, so that "5 5h" does not take the 5h for the plain 5.
    for (int pass = 0; pass < 2; ++pass) {
        for (const cardtext::CardWord& word : words) {
            // Pass 0 handles the words with a suit and pass 1 the plain ones, so the result is not
            // in typed order: "5 5h" puts the 5h first.
            if (word.bSuited != (pass == 0)) continue;
            if ((word.cbCard & MASK_SUBSTITUTE) != 0) {
                why = "type a wild card as the card it is (" +
                      cardtext::FormatCard(static_cast<uint8_t>(word.cbCard & 0x7F), false) +
                      "...), the rules read what it stands for";
                return false;
            }
            bool bFound = false;
            for (uint8_t i = 0; i < cbCount && !bFound; ++i) {
                // The joker exclusion belongs to the plain branch only. A plain rank therefore
                // never takes a joker, even if the value bits agree, and a joker has to come from
                // a word parsed as suited.
                const bool bMatch =
                    word.bSuited ? pHand[i] == word.cbCard
                                 : (pHand[i] & MASK_VALUE) == (word.cbCard & MASK_VALUE) &&
                                       pHand[i] != CARD_SMALL_JOKER && pHand[i] != CARD_BIG_JOKER;
                if (bMatch && !taken[i]) {
                    taken[i] = true;
                    // Hands back the byte held, not the one typed, so a plain rank gains the real
                    // suit. After a failure the output may be partly filled; Play reads it only on
                    // success.
                    out.push_back(pHand[i]);
                    bFound = true;
                }
            }
            if (!bFound) {
                const std::string card = word.bSuited ? cardtext::ShowCard(word.cbCard)
                                                      : cardtext::RankText(word.cbCard);
                // Counts the held cards again, including those already taken, to word the refusal.
                // With two 3s in hand, "3 3 3" fails on the third word and reports that only 2 are
                // held.
                int nHeld = 0;
                for (uint8_t i = 0; i < cbCount; ++i)
                    nHeld += word.bSuited ? pHand[i] == word.cbCard
                                          : (pHand[i] & MASK_VALUE) == (word.cbCard & MASK_VALUE);
                why = nHeld == 0 || word.bSuited
                          ? "you do not hold " + card
                          : "you hold only " + std::to_string(nHeld) + " × " + card;
                return false;
            }
        }
    }
    return true;
}

// Answers the client's questions from the keyboard. It reads the client and its account by
// reference, so each screen shows their present state; the only state of its own that changes is
// the hint.
class TerminalPlayer {
public:
    TerminalPlayer(const Terminal& term, const SimTableClient& client, const bool bClassic)
        : m_Term(term), m_Client(client), m_bClassic(bClassic) {}

    SimChoice Choose(const SimAsk ask) {
        // Drawn once per decision, before the prompt. A mistyped answer repeats the prompt but not
        // the table.
        Screen();
        switch (ask) {
            case SimAsk::Call:
                return YesNo("call the landlord? (y/n, q quits) ");
            case SimAsk::Snag:
                return YesNo("snag the landlord? the multiple doubles (y/n, q quits) ");
            case SimAsk::Bright:
                return YesNo("show your hand to the table? the multiple doubles (y/n, q quits) ");
            case SimAsk::Play:
                return Play();
        }
        return SimChoice{};
    }

private:
    const CHandAccount& Account() const { return m_Client.Account(); }
    std::string Seat(const uint16_t wChair) const {
        return CHandAccount::SeatName(wChair, Account().PlayerChair());
    }

    void Screen() const {
        const CHandAccount& a = Account();
        const uint16_t wMe = a.PlayerChair();
        std::string head = "---- hand " + std::to_string(a.HandsStarted()) + ", " +
                           (m_bClassic ? "classic room" : "wild room");
        if (a.Wild() != 0) head += ", wild card " + cardtext::RankText(a.Wild());
        head += ", multiple " + a.MultipleReasons(wMe) + " ----";
        m_Term.Line("");
        m_Term.Line(head);
        // Lists the other two seats first and the player last, next to his hand. For chair 1 the
        // order is 0, 2, 1.
        for (const uint16_t wChair :
             {static_cast<uint16_t>((wMe + 2) % 3), static_cast<uint16_t>((wMe + 1) % 3), wMe}) {
            std::string row = "  " + Seat(wChair);
            row.resize(15, ' ');
            // A landlord chair above 2 means that nobody has the role yet, so the column stays
            // blank but keeps its width.
            std::string role = a.Landlord() > 2         ? ""
                               : wChair == a.Landlord() ? "landlord"
                                                        : "farmer";
            role.resize(10, ' ');
            const int n = a.HandCount(wChair);
            row += role + std::to_string(n) + (n == 1 ? " card" : " cards");
            if (wChair == a.CurrentChair()) row += "   <- to act";
            m_Term.Line(row);
        }
        m_Term.Line("  bottom cards: " +
                    (a.BottomKnown() ? cardtext::ShowCards(a.BottomCards(), 3)
                                     : std::string("hidden until the landlord takes them")));
        // While the landlord is still open there is no play to lead or beat, so neither line is
        // shown.
        if (a.Landlord() <= 2) {
            if (m_Client.IsLead())
                m_Term.Line("  you lead: play any valid play");
            else
                m_Term.Line(
                    "  to beat: " + Seat(a.TurnChair()) + "'s " +
                    cardtext::ShowCards(a.Turn().cbResultCard, a.Turn().cbCardCount, a.Wild()) +
                    " (" + cardtext::DescribePlay(a.Turn()) + ")");
        }
        uint8_t cbHand[LAND_MAX_COUNT];
        const uint8_t n = m_Client.HandCount();
        // Sorting works in place, so it is done on a copy; the client's own hand keeps its order.
        std::memcpy(cbHand, m_Client.Hand(), n);
        const CServerLogic& logic = m_Client.Logic();
        logic.SortCardList(cbHand, n, logic.HasLaiZi() ? SORT_BY_VALUE_WILD_FIRST : SORT_BY_VALUE);
        std::string hand = "  your hand: ";
        // The split below depends on the wild-first sort: with 2 wild cards among 17, the first 2
        // go in brackets and the other 15 follow.
        const uint8_t cbWilds = logic.CountLaziCard(cbHand, n);
        if (cbWilds > 0) hand += "[wild " + cardtext::ShowCards(cbHand, cbWilds) + "] ";
        hand += cardtext::ShowCards(cbHand + cbWilds, n - cbWilds);
        m_Term.Line(hand);
    }

    SimChoice YesNo(const std::string& prompt) const {
        for (;;) {
            const std::optional<std::string> text = m_Term.Ask(prompt);
            SimChoice choice;
            if (!text) {
                // The end of the input counts as quitting; asking again would loop forever on a
                // closed stream.
                choice.bQuit = true;
                return choice;
            }
            const std::string answer = Lower(*text);
            if (answer == "q" || answer == "quit") {
                choice.bQuit = true;
                return choice;
            }
            if (answer == "y" || answer == "yes" || answer == "n" || answer == "no") {
                choice.bYes = answer[0] == 'y';
                return choice;
            }
            m_Term.Line("  answer y or n");
        }
    }

    // The next hint: the least play beating the turn, then the least beating that one, and
    // round again.
    bool NextHint(tagOutCardResult& hint) {
        const CServerLogic& logic = m_Client.Logic();
        const CHandAccount& a = Account();
        // A null turn asks the search for a lead, where there is nothing to beat.
        const tagOutCardResult* const pTurn = m_Client.IsLead() ? nullptr : &a.Turn();
        tagOutCardResult found{};
        bool bFound = false;
        // Searches above the last hint first. When nothing beats it, or there is no hint yet, the
        // search below starts again from the turn itself.
        if (m_bHint)
            bFound = logic.SearchOutCard(m_Client.Hand(), m_Client.HandCount(), &m_Hint, &found);
        if (!bFound)
            bFound = logic.SearchOutCard(m_Client.Hand(), m_Client.HandCount(), pTurn, &found);
        if (!bFound || found.cbCardCount == 0) return false;
        // Must run before m_Hint is overwritten. If a single play beats the turn, the second "h"
        // finds nothing above it, starts over and meets the same cards, which sets the flag.
        m_bOnlyHint = m_bHint && found.cbCardCount == m_Hint.cbCardCount &&
                      std::equal(found.cbResultCard, found.cbResultCard + found.cbCardCount,
                                 m_Hint.cbResultCard);
        m_Hint = found;
        m_bHint = true;
        hint = found;
        return true;
    }

    SimChoice Play() {
        // Drops the hint of an earlier turn; otherwise Enter could play cards chosen against a
        // different turn.
        m_bHint = false;
        const CServerLogic& logic = m_Client.Logic();
        const CHandAccount& a = Account();
        const bool bLead = m_Client.IsLead();
        for (;;) {
            const std::optional<std::string> text =
                m_Term.Ask(bLead ? "your lead (cards, h hint, ? help, q quit): "
                                 : "your play (cards, h hint, p pass, ? help, q quit): ");
            SimChoice choice;
            if (!text) {
                choice.bQuit = true;
                return choice;
            }
            const std::string word = Lower(*text);
            if (word == "q" || word == "quit") {
                choice.bQuit = true;
                return choice;
            }
            if (word == "?" || word == "help") {
                m_Term.Print(kPlayHelp);
                continue;
            }
            if (word == "p" || word == "pass") {
                if (bLead) {
                    m_Term.Line("  you lead: a leader must play (h shows a hint)");
                    continue;
                }
                choice.bPass = true;
                return choice;
            }
            if (word == "h" || word == "hint") {
                tagOutCardResult hint{};
                if (!NextHint(hint)) {
                    m_Term.Line("  nothing in your hand beats it: p passes");
                    continue;
                }
                uint8_t cbHeld[LAND_MAX_COUNT];
                // The result's cards are turned back into the held ones for display only. Enter
                // sends the whole m_Hint, not this array.
                logic.GetOriginalCard(hint.cbResultCard, hint.cbCardCount, cbHeld);
                m_Term.Line("  hint: " + cardtext::ShowCards(cbHeld, hint.cbCardCount) + " (" +
                            cardtext::DescribePlay(hint) + "); Enter plays it" +
                            (m_bOnlyHint ? " (no other play beats it)" : ", h the next one"));
                continue;
            }
            if (word.empty()) {
                // Enter without a hint just asks again. A hint survives help, mistyped cards and
                // refused plays, so Enter after any of those still plays the last one shown.
                if (!m_bHint) continue;
                choice.play = m_Hint;
                return choice;
            }
            std::vector<uint8_t> cards;
            std::string why;
            if (!PickCards(*text, m_Client.Hand(), m_Client.HandCount(), cards, why)) {
                m_Term.Line("  " + why);
                continue;
            }
            const uint8_t n = static_cast<uint8_t>(cards.size());
            // IsLead is also true when the play still standing is the player's own, so on a lead
            // the account's turn must not be passed on as something to beat.
            const BYTE* const pTurn = bLead ? nullptr : a.Turn().cbResultCard;
            const BYTE cbTurnCount = bLead ? 0 : a.Turn().cbCardCount;
            const BYTE cbTurnType = bLead ? 0 : a.Turn().cbCardType;
            CardResultArray list;
            // Both tests are needed because the first entry of the list is used below. If the
            // cards can be read in several ways, the first reading is played without asking.
            if (!logic.VerdictOutCard(cards.data(), n, pTurn, cbTurnCount, cbTurnType, &list) ||
                list.GetCount() == 0) {
                m_Term.Line("  refused: " + cardtext::WhyRefused(logic, cards.data(), n, pTurn,
                                                                 cbTurnCount, cbTurnType));
                continue;
            }
            choice.play = list[0];
            return choice;
        }
    }

    const Terminal& m_Term;
    const SimTableClient& m_Client;
    const bool m_bClassic;
    // Meaningful only while m_bHint is set.
    tagOutCardResult m_Hint{};
    bool m_bHint = false;
    bool m_bOnlyHint = false;  // the last hint came round again
};

}  // namespace

// Returns 0 when the wanted hands are played or the player quits, and 1 when the table does not
// start, stops sending, or a check of the hands failed.
int RunTerminalGame(const TerminalGameOptions& options) {
    const Terminal term(options);
    // The clock and the generator are set before the manager and the client exist, so both start
    // from the seed. Seed 5 gives a start value of 1'700'000'005.
    base::Clock::UseManual(0, 1'700'000'000 + options.lSeed);
    srand48(options.lSeed);
    CSingleManager manager(options.bClassic);
    // The lambda holds the manager by reference; the manager is declared first and so outlives the
    // client.
    SimTableClient client(SimPolicy::Human, [&](uint16_t m, uint16_t s, const void* d, uint16_t n) {
        return manager.send_data(m, s, d, n);
    });
    // rfind with position 0 is a prefix test: indented lines pause, except those that begin with "
    // you:", while unindented lines pass at once.
    client.SetNarration([&](const std::string& line) {
        term.Line(line);
        // A robot's move, told at a pace a player can follow.
        if (line.rfind("  ", 0) == 0 && line.rfind("  you:", 0) != 0) term.Pause();
    });
    client.SetTranscript(options.pTranscript);
    TerminalPlayer player(term, client, options.bClassic);
    client.SetChooser([&player](const SimAsk ask) { return player.Choose(ask); });
    SimClientSink socketSink(client);
    // Set before call_socket, so that anything the table sends on connecting already has a
    // receiver.
    manager.setEventSink(&socketSink);
    term.Line(std::string("zevad: you sit at an offline table against two robots (") +
              (options.bClassic ? "classic room" : "wild room") + ", " +
              RobotLevelName(GetStoredRobotLevel()) +
              " robots). Type ? at your turn for help; r between hands changes the robots.");
    if (manager.call_socket("127.0.0.1", 0) != 0 || !client.Logon(1, "")) {
        term.Line("zevad-sim: the offline table did not start");
        return 1;
    }
    constexpr uint64_t kStepMs = 100;
    // Measured in game time: 600'000 ms is 6000 steps of the loop without progress.
    constexpr uint64_t kStallMs = 600'000;
    uint64_t qwHandsSeen = 0;
    bool bQuit = false;
    bool bStalled = false;
    while (!bQuit && client.Stats().qwHands < options.qwHands) {
        // The table moves first, then the clock, then the client, which sees the new time. Poll
        // may block here while the player decides.
        manager.update(static_cast<float>(kStepMs) / 1000.0f);
        base::Clock::AdvanceMs(kStepMs);
        client.Poll(base::Clock::NowMs());
        bQuit = client.QuitAsked();
        if (client.Stats().qwHands != qwHandsSeen) {
            qwHandsSeen = client.Stats().qwHands;
            // Skipped after the last wanted hand, so a game of one hand never shows this prompt.
            while (qwHandsSeen < options.qwHands) {
                // Read again on each round, so that after "r" the prompt offers the other level
                // and the player can switch back.
                const uint8_t cbLevel = GetStoredRobotLevel();
                const uint8_t cbOther =
                    cbLevel == ROBOT_LEVEL_STRONG ? ROBOT_LEVEL_STANDARD : ROBOT_LEVEL_STRONG;
                const std::optional<std::string> next =
                    term.Ask(std::string("Enter for the next hand, r for ") +
                             RobotLevelName(cbOther) + " robots, q to quit: ");
                if (next && Lower(*next) == "r") {
                    // The player's choice is kept: the next hand and the next game use it.
                    std::string error;
                    if (StoreRobotLevel(cbOther, &error)) {
                        term.Line(std::string("  the robots are ") + RobotLevelName(cbOther) +
                                  " from the next hand on");
                    } else {
                        term.Line("  the robots' level could not be saved: " + error);
                    }
                    // Returns to the prompt, whether or not the level was saved; the next hand
                    // waits for Enter.
                    continue;
                }
                // Anything but a quit word or the end of the input starts the next hand.
                bQuit = !next || Lower(*next) == "q" || Lower(*next) == "quit";
                break;
            }
        }
        if (base::Clock::NowMs() - client.LastProgressMs() > kStallMs) {
            bStalled = true;
            break;
        }
    }
    manager.close_socket();
    // The sink is destroyed before the manager, being declared after it, so the manager must not
    // keep the pointer.
    manager.setEventSink(nullptr);
    const SimStats& stats = client.Stats();
    term.Line("");
    term.Line("you played " + std::to_string(stats.qwHands) +
              (stats.qwHands == 1 ? " hand" : " hands") + ", won " +
              std::to_string(stats.qwPlayerWins) + ", coins " +
              (stats.lPlayerCoins > 0 ? "+" : "") + std::to_string(stats.lPlayerCoins));
    if (bStalled) term.Line("zevad-sim: the table stopped sending");
    // Tested after the stall message, so a game that both stalled and failed a check reports both.
    if (stats.qwBroken != 0) {
        term.Line("zevad-sim: a check of the hands broke: " + stats.strFirstFault);
        return 1;
    }
    return bStalled ? 1 : 0;
}
