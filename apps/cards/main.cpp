// zevad-cards: the card rules from the command line. Deals a seeded hand, types
// a play, tells whether a play beats a turn (and why not) and finds the least
// beating play and the hint for a hand. With no arguments it runs a short
// demonstration.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Base/CommandLine.h"
#include "Logic/CClientLogic.h"
#include "Logic/CardText.h"
#include "Logic/PlayText.h"

namespace {

// The command names here are repeated in main, in its name check, its dispatch and its two refusal
// messages, so a new command has to be added in each of those places too.
const char kNotes[] =
    "commands:\n"
    "  (none)                 a short demonstration: a seeded deal, its hands and a few plays\n"
    "  deal                   deal a seeded hand: each player's cards in the player's order\n"
    "                         and the three bottom cards\n"
    "  type CARDS             the type of a play and its normalized cards\n"
    "  beats CARDS --turn T   whether the play beats the turn T, and why not\n"
    "  hint HAND [--turn T]   the least play of HAND that beats T (a lead without T) and the\n"
    "                         hint: the cards to select in the hand\n"
    "  plays HAND [--turn T]  every legal play of HAND on T (or as a lead), each reading once:\n"
    "                         natural cards first, wild cards only for what they lack\n"
    "\n"
    "cards: 3 4 5 6 7 8 9 10 J Q K A 2 SJ BJ (small and big joker), a suit after the rank\n"
    "where it matters (d c h s or ♦ ♣ ♥ ♠: 10h, 10♥), '*' and a suit for a wild card\n"
    "played as that rank (A*h), or hex bytes (0x4E). A wild card played as another rank is\n"
    "shown as the card it is and the rank it stands for: J♠ as 5.\n"
    "Example: zevad-cards beats \"8 8 8 9\" --turn \"3 3 3 4\"";

// The first word is the command and the rest are card texts. An empty turn means a lead and an
// empty wild means no wild rank. The wild value "random" is not a card: main lets it through for
// deal alone.
struct Options {
    std::vector<std::string> words;
    std::string turn;
    std::string wild;
    long seed = 1;
    bool hex = false;
};

// Carries what a command works with: the argument reader, which also prints refusals, the option
// values, and the rules object that holds the wild rank. Set the wild rank in logic before cards
// are typed, sorted or shown, because those steps consult it.
struct Tool {
    base::CommandLine line{"zevad-cards", "[COMMAND] [OPTIONS] [CARDS...]",
                           "The card rules from the command line."};
    Options o;
    CClientLogic logic;

    // The wild rank is looked up at print time, so the same bytes can read differently after
    // SetLaiZi. Hex output does not use it.
    std::string Show(const BYTE* cards, const std::size_t n) const {
        if (n == 0) return "(none)";
        return o.hex ? cardtext::FormatHex(cards, n)
                     : cardtext::ShowCards(cards, n, logic.GetLaiZiCardData());
    }
    std::string ShowPlay(const tagOutCardResult& r) const {
        return std::string(cardtext::TypeName(r.cbCardType)) + ": " +
               Show(r.cbResultCard, r.cbCardCount);
    }
};

// Adds one rule to ParseCards: text that yields no cards is refused, so after a true result
// callers can count on at least one card.
bool ParseList(const std::string& text, std::vector<BYTE>& out, std::string& error) {
    if (!cardtext::ParseCards(text, out, error)) return false;
    if (out.empty()) {
        error = "no cards given";
        return false;
    }
    return true;
}

// Glues the words back into one text, so 8 8 8 9 typed as four words or as one quoted word gives
// the parser the same cards. Callers pass 1 to skip the command, and a start past the end gives an
// empty text.
std::string Joined(const std::vector<std::string>& words, const size_t from) {
    std::string joined;
    for (size_t i = from; i < words.size(); ++i) joined += words[i] + " ";
    return joined;
}

// Empty text succeeds and leaves logic as it was. On failure the error names the option, since the
// message is printed without other context.
bool SetWild(CLandLogic& logic, const std::string& text, std::string& error) {
    if (text.empty()) return true;
    std::vector<BYTE> card;
    if (!cardtext::ParseCards(text, card, error) || card.size() != 1) {
        // The parser leaves no message when the text is readable but holds the wrong number of
        // cards. For "7 8" the result is: --wild "7 8" is one card, e.g. --wild 7.
        if (error.empty()) error = "is one card, e.g. --wild 7";
        error = "--wild \"" + text + "\" " + error;
        return false;
    }
    // Relies on the order of card indexes: a 2 sits exactly at INDEX_TWO and passes, while the
    // jokers lie above it. The mask test turns away a card written with '*', which is already a
    // wild card in use and not a plain rank.
    if (CLandLogic::GetCardIndex(card[0]) > INDEX_TWO || (card[0] & MASK_SUBSTITUTE)) {
        error = "--wild \"" + text + "\": the wild rank is a rank from 3 to 2, never a joker";
        return false;
    }
    logic.SetLaiZi(card[0]);
    return true;
}

// A seeded deal: 17 cards for each chair and 3 bottom cards; with a wild card
// drawn after the deal when asked for.
void Deal(const long seed, const bool bWild, BYTE hands[3][MAX_CARD_COUNT], BYTE bottom[3],
          BYTE& wild) {
    // Seeding anew on each call makes the deal depend on the seed alone. Demo relies on this to
    // get the same hands a second time.
    srand48(seed);
    BYTE deck[FULL_CARD_COUNT];
    CLandLogic::RandCardList(deck, FULL_CARD_COUNT);
    // Deck positions 0-16, 17-33 and 34-50 go to chairs 0, 1 and 2, and 51-53 to the bottom.
    // Entries of a row after the first 17 stay unset, so pass 17 as the count and not
    // MAX_CARD_COUNT.
    for (int p = 0; p < 3; ++p) std::memcpy(hands[p], deck + p * 17, 17);
    std::memcpy(bottom, deck + 51, 3);
    wild = 0;
    // Drawing after the shuffle keeps the hands of a seed the same with or without a random wild
    // card. A wild of 0 tells the caller that none was drawn.
    if (bWild) {
        BYTE draw[1];
        CClientLogic::RandCardLaiZiList(draw, 1);
        wild = draw[0];
    }
}

int RunDeal(Tool& t) {
    BYTE hands[3][MAX_CARD_COUNT];
    BYTE bottom[3];
    BYTE wild = 0;
    const bool bRandomWild = t.o.wild == "random";
    Deal(t.o.seed, bRandomWild, hands, bottom, wild);
    std::string error;
    // A drawn card skips SetWild, which would try to parse the word "random". A bad --wild is
    // refused here, before anything is printed.
    if (!bRandomWild && !SetWild(t.logic, t.o.wild, error)) return t.line.Refuse(error);
    if (bRandomWild) t.logic.SetLaiZi(wild);
    std::printf("seed %ld", t.o.seed);
    if (t.logic.HasLaiZi())
        std::printf(", wild rank %s", cardtext::RankText(t.logic.GetLaiZiCardData()).c_str());
    std::printf("\n");
    // The sort mode depends on the wild rank, so this must come after both ways of setting it.
    const BYTE mode = t.logic.HasLaiZi() ? SORT_BY_VALUE_WILD_FIRST : SORT_BY_VALUE;
    for (int p = 0; p < 3; ++p) {
        t.logic.SortCardList(hands[p], 17, mode);
        std::printf("chair %d: %s\n", p, t.Show(hands[p], 17).c_str());
    }
    t.logic.SortCardList(bottom, 3, mode);
    std::printf("bottom : %s\n", t.Show(bottom, 3).c_str());
    return 0;
}

int RunType(Tool& t) {
    std::vector<BYTE> cards;
    std::string error;
    if (!ParseList(Joined(t.o.words, 1), cards, error)) return t.line.Refuse(error);
    CardResultArray list;
    // The list receives the readings of the cards, and the first one is the one shown. It is read
    // only once TYPE_INVALID has been ruled out.
    const BYTE type = t.logic.GetCardType(cards.data(), static_cast<BYTE>(cards.size()), &list);
    if (type == TYPE_INVALID) {
        // A null turn with zero count and type asks why the cards fail on their own, with no play
        // to beat.
        std::printf("invalid: %s\n",
                    cardtext::WhyRefused(t.logic, cards.data(), static_cast<BYTE>(cards.size()),
                                         nullptr, 0, 0)
                        .c_str());
        return 1;
    }
    std::printf("%s (%s)\n", t.ShowPlay(list[0]).c_str(), cardtext::DescribePlay(list[0]).c_str());
    return 0;
}

// Writes turn only on success, taking the first reading of the cards. The cards are typed with the
// wild rank already in t.logic, so main has to set that first.
bool ReadTurn(Tool& t, tagOutCardResult& turn, std::string& error) {
    std::vector<BYTE> cards;
    if (!ParseList(t.o.turn, cards, error)) {
        error = "--turn \"" + t.o.turn + "\": " + error;
        return false;
    }
    CardResultArray list;
    if (t.logic.GetCardType(cards.data(), static_cast<BYTE>(cards.size()), &list) == TYPE_INVALID) {
        error = "--turn \"" + t.o.turn + "\" is not a valid play, so nothing can answer it";
        return false;
    }
    turn = list[0];
    return true;
}

int RunBeats(Tool& t) {
    if (t.o.turn.empty()) return t.line.Refuse("beats needs --turn CARDS");
    std::string error;
    tagOutCardResult turn;
    // The turn is read before the cards, so when both are wrong the message is about the turn.
    if (!ReadTurn(t, turn, error)) return t.line.Refuse(error);
    std::vector<BYTE> cards;
    if (!ParseList(Joined(t.o.words, 1), cards, error)) return t.line.Refuse(error);
    CardResultArray list;
    const BYTE n = static_cast<BYTE>(cards.size());
    // The turn goes in as its normalized cards and type, not as the user typed it. WhyRefused
    // below gets the same values, so the reason matches the verdict.
    const bool legal = t.logic.VerdictOutCard(cards.data(), n, turn.cbResultCard, turn.cbCardCount,
                                              turn.cbCardType, &list);
    std::printf("turn %s (%s)\n", t.ShowPlay(turn).c_str(), cardtext::DescribePlay(turn).c_str());
    if (!legal) {
        std::printf("no: %s\n", cardtext::WhyRefused(t.logic, cards.data(), n, turn.cbResultCard,
                                                     turn.cbCardCount, turn.cbCardType)
                                    .c_str());
        return 1;
    }
    std::printf("yes: %s (%s)\n", t.ShowPlay(list[0]).c_str(),
                cardtext::DescribePlay(list[0]).c_str());
    return 0;
}

int RunHint(Tool& t) {
    std::vector<BYTE> hand;
    std::string error;
    if (!ParseList(Joined(t.o.words, 1), hand, error)) return t.line.Refuse(error);
    for (const BYTE card : hand) {
        // The mask marks a wild card whose played rank is already chosen. The search makes that
        // choice itself, so the hand must hold the cards as dealt.
        if (card & MASK_SUBSTITUTE)
            return t.line.Refuse("a hand holds cards as they are, without '*'");
    }
    tagOutCardResult turn{};
    const bool bLead = t.o.turn.empty();
    if (!bLead && !ReadTurn(t, turn, error)) return t.line.Refuse(error);
    tagOutCardResult result;
    // A null turn asks for a lead. Use result only when found is true.
    const bool found = t.logic.SearchOutCard(hand.data(), static_cast<BYTE>(hand.size()),
                                             bLead ? nullptr : &turn, &result);
    if (!bLead)
        std::printf("turn %s (%s)\n", t.ShowPlay(turn).c_str(),
                    cardtext::DescribePlay(turn).c_str());
    if (!found) {
        std::printf("pass: nothing in the hand beats it\n");
        return 1;
    }
    tagPromCardResult hint{};
    hint.cbCardType = result.cbCardType;
    hint.cbCardCount = result.cbCardCount;
    std::memcpy(hint.cbCardData, result.cbResultCard, result.cbCardCount);
    // The play may hold wild cards under the rank they stand for, which the player cannot find in
    // the hand. This maps them back to the held cards: a J♠ played as 5 is selected as J♠.
    t.logic.GetOriginalCard(hint.cbCardData, hint.cbCardCount, hint.cbHandCardData);
    std::printf("least play %s (%s)\n", t.ShowPlay(result).c_str(),
                cardtext::DescribePlay(result).c_str());
    std::printf("hint: select %s\n", t.Show(hint.cbHandCardData, hint.cbCardCount).c_str());
    return 0;
}

int RunPlays(Tool& t) {
    std::vector<BYTE> hand;
    std::string error;
    if (!ParseList(Joined(t.o.words, 1), hand, error)) return t.line.Refuse(error);
    for (const BYTE card : hand) {
        if (card & MASK_SUBSTITUTE)
            return t.line.Refuse("a hand holds cards as they are, without '*'");
    }
    tagOutCardResult turn{};
    const bool bLead = t.o.turn.empty();
    if (!bLead && !ReadTurn(t, turn, error)) return t.line.Refuse(error);
    std::vector<tagOutCardPlay> plays;
    const BYTE n = static_cast<BYTE>(hand.size());
    // This search takes the turn in parts, so a lead is null cards with zero count and type.
    t.logic.SearchAllOutCard(hand.data(), n, bLead ? nullptr : turn.cbResultCard,
                             bLead ? 0 : turn.cbCardCount, bLead ? 0 : turn.cbCardType, plays);
    if (!bLead)
        std::printf("turn %s (%s)\n", t.ShowPlay(turn).c_str(),
                    cardtext::DescribePlay(turn).c_str());
    if (plays.empty()) {
        std::printf("pass: nothing in the hand beats it\n");
        return 1;
    }
    std::printf("%zu legal %s\n", plays.size(), plays.size() == 1 ? "play" : "plays");
    for (const tagOutCardPlay& play : plays) {
        tagOutCardResult cards;
        // An entry of plays becomes cards only here, with the same hand and count the search was
        // given. An entry that cannot be built is left out of the listing.
        if (!t.logic.MakeOutCardPlay(hand.data(), n, play, cards)) continue;
        std::printf("  %s\n", t.ShowPlay(cards).c_str());
    }
    return 0;
}

void Demo() {
    Tool t;
    t.o.seed = 2024;
    t.o.wild = "random";
    std::printf("== a seeded wild-card deal ==\n");
    RunDeal(t);
    BYTE hands[3][MAX_CARD_COUNT];
    BYTE bottom[3];
    BYTE wild = 0;
    // RunDeal keeps its hands to itself, so the deal is repeated with the same seed to play on
    // with the cards just printed.
    Deal(t.o.seed, true, hands, bottom, wild);
    t.logic.SetLaiZi(wild);
    std::printf("\n== a few plays: each chair answers the play before it ==\n");
    BYTE counts[3] = {17, 17, 17};
    tagOutCardResult turn{};
    int owner = -1;
    // Nine steps give each chair three goes. If chair 0 leads and chairs 1 and 2 pass, the turn
    // stays as it was until step 3, where owner equals chair and chair 0 leads again.
    for (int step = 0, chair = 0; step < 9; ++step, chair = (chair + 1) % 3) {
        if (owner == chair) turn = tagOutCardResult{};  // everyone passed: lead again
        tagOutCardResult play;
        const bool lead = turn.cbCardCount == 0;
        if (!t.logic.SearchOutCard(hands[chair], counts[chair], lead ? nullptr : &turn, &play)) {
            std::printf("chair %d passes\n", chair);
            continue;
        }
        BYTE held[MAX_CARD_COUNT];
        t.logic.GetOriginalCard(play.cbResultCard, play.cbCardCount, held);
        std::printf("chair %d %s %s (selects %s)\n", chair, lead ? "leads" : "beats with",
                    t.ShowPlay(play).c_str(), t.Show(held, play.cbCardCount).c_str());
        t.logic.RemoveCard(play.cbResultCard, play.cbCardCount, hands[chair], counts[chair]);
        // The next search reads the hand by this count, so it has to shrink together with the
        // cards.
        counts[chair] = static_cast<BYTE>(counts[chair] - play.cbCardCount);
        turn = play;
        owner = chair;
    }
    std::printf("\n== the type of a play, and whether it beats a turn ==\n");
    const char* examples[][2] = {{"3 3 3 4 4 4 7 8", nullptr},
                                 {"10 J Q K A", nullptr},
                                 {"9 9 9 10", "3 3 3 4"},
                                 {"5 5", "6 6"}};
    // A second Tool with no wild rank, since t still holds the drawn one and would judge these
    // examples by it.
    Tool classic;
    for (const auto& e : examples) {
        std::vector<BYTE> cards;
        std::string error;
        cardtext::ParseCards(e[0], cards, error);
        const BYTE n = static_cast<BYTE>(cards.size());
        CardResultArray list;
        // An example without a turn prints nothing when its cards are not a valid play.
        if (e[1] == nullptr && classic.logic.GetCardType(cards.data(), n, &list) != TYPE_INVALID) {
            std::printf("%-18s -> %s (%s)\n", e[0], classic.ShowPlay(list[0]).c_str(),
                        cardtext::DescribePlay(list[0]).c_str());
        }
        if (e[1] != nullptr) {
            std::vector<BYTE> tc;
            cardtext::ParseCards(e[1], tc, error);
            CardResultArray tl;
            classic.logic.GetCardType(tc.data(), static_cast<BYTE>(tc.size()), &tl);
            // An empty reason is taken as the verdict that the play beats the turn.
            const std::string why =
                cardtext::WhyRefused(classic.logic, cards.data(), n, tl[0].cbResultCard,
                                     tl[0].cbCardCount, tl[0].cbCardType);
            std::printf("%-18s beats %s: %s\n", e[0], e[1],
                        why.empty() ? "yes" : ("no, " + why).c_str());
        }
    }
    std::printf("\n(zevad-cards --help for the commands)\n");
}

}  // namespace

int main(int argc, char** argv) {
    Tool t;
    t.line.Integer("--seed", "N", "seed of the deal (default 1)", INT64_MIN, INT64_MAX, t.o.seed)
        .Text("--wild", "R",
              "the wild rank, e.g. 7, 7h or 0x27; with deal, draw one at random\n(--wild random)",
              t.o.wild)
        .Text("--turn", "CARDS", "the play on the table, in quotes", t.o.turn)
        .Flag("--hex", "write cards as hex bytes", t.o.hex)
        .Words("cards", 1 + MAX_CARD_COUNT, t.o.words)
        .Notes(kNotes)
        .ExitCodes({{0, "done: the play is valid, beats the turn, or a play was found"},
                    {1, "the play is not valid, does not beat the turn, or the hand must pass"},
                    {2, "bad arguments or cards"}});
    if (int nExit = 0; !t.line.Read(argc, argv, nExit)) return nExit;
    // Tests the raw argument count, so an option alone, such as --hex, does not start the
    // demonstration but is refused below for lack of a command.
    if (argc == 1) {
        Demo();
        return 0;
    }
    if (t.o.words.empty())
        return t.line.Refuse("a command is needed: deal, type, beats, hint or plays");
    const std::string command = t.o.words[0];
    // Handled ahead of the wild checks, because deal accepts "random" and sets its own wild rank.
    if (command == "deal") {
        if (t.o.words.size() > 1) return t.line.Refuse("deal takes no cards");
        return RunDeal(t);
    }
    std::string error;
    if (t.o.wild == "random") return t.line.Refuse("--wild random is for deal only");
    if (!SetWild(t.logic, t.o.wild, error)) return t.line.Refuse(error);
    // RunHint is the final return without a test of its own, so a name added here but not to the
    // dispatch below would run as hint.
    if (command != "type" && command != "beats" && command != "hint" && command != "plays")
        return t.line.Refuse("unknown command " + command + " (deal, type, beats, hint or plays)");
    if (t.o.words.size() < 2) return t.line.Refuse(command + " needs cards");
    if (command == "type") return RunType(t);
    if (command == "beats") return RunBeats(t);
    if (command == "plays") return RunPlays(t);
    return RunHint(t);
}
