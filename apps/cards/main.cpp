// zevad-cards: the card rules from the command line. Deals a seeded hand, types
// a play, tells whether a play beats a turn and finds the least beating play
// and the hint for a hand. With no arguments it runs a short demonstration.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Logic/CClientLogic.h"
#include "Logic/CardText.h"

namespace {

const char kUsage[] =
    "usage: zevad-cards [COMMAND] [OPTIONS] [CARDS...]\n"
    "\n"
    "commands:\n"
    "  (none)                 a short demonstration: a seeded deal, its hands and a few plays\n"
    "  deal                   deal a seeded hand: each player's cards in the player's order\n"
    "                         and the three bottom cards\n"
    "  type CARDS             the type of a play and its normalized cards\n"
    "  beats CARDS --turn T   whether the play beats the turn T (legal on it)\n"
    "  hint HAND [--turn T]   the least play of HAND that beats T (a lead without T) and the\n"
    "                         hint: the cards to select in the hand\n"
    "\n"
    "options:\n"
    "  --seed N       seed of the deal (default 1)\n"
    "  --wild R       the wild rank, e.g. 7 or 7h or 0x27; with deal, draw one at random\n"
    "                 (--wild random)\n"
    "  --turn CARDS   the play on the table, in quotes\n"
    "  --hex          write cards as hex bytes\n"
    "  --help         this text\n"
    "\n"
    "cards: 3 4 5 6 7 8 9 10 J Q K A 2 SJ BJ, a suit letter after the rank where it matters\n"
    "(d c h s: 10h), '*' and a suit for a wild card played as that rank (A*h), or hex bytes\n"
    "(0x4E). Example: zevad-cards beats \"8 8 8 9\" --turn \"3 3 3 4\"\n";

struct Options {
    std::string command;
    std::vector<std::string> cards;
    std::string turn;
    std::string wild;
    long seed = 1;
    bool hex = false;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "zevad-cards: %s\n", message.c_str());
    std::fprintf(stderr, "try 'zevad-cards --help'\n");
    return 2;
}

std::string Show(const BYTE* cards, const std::size_t n, const bool hex) {
    if (n == 0) return "(none)";
    return hex ? cardtext::FormatHex(cards, n) : cardtext::FormatCards(cards, n, false);
}

std::string ShowPlay(const tagOutCardResult& r, const bool hex) {
    return std::string(cardtext::TypeName(r.cbCardType)) + ": " +
           Show(r.cbResultCard, r.cbCardCount, hex);
}

bool ParseList(const std::string& text, std::vector<BYTE>& out, std::string& error) {
    if (!cardtext::ParseCards(text, out, error)) return false;
    if (out.empty()) {
        error = "no cards given";
        return false;
    }
    return true;
}

bool SetWild(CLandLogic& logic, const std::string& text, std::string& error) {
    if (text.empty()) return true;
    std::vector<BYTE> card;
    if (!cardtext::ParseCards(text, card, error) || card.size() != 1) {
        if (error.empty()) error = "the wild rank is one card, e.g. --wild 7";
        error = "bad wild card: " + error;
        return false;
    }
    if (CLandLogic::GetCardIndex(card[0]) > INDEX_TWO || (card[0] & MASK_SUBSTITUTE)) {
        error = "the wild rank is a rank from 3 to 2, never a joker";
        return false;
    }
    logic.SetLaiZi(card[0]);
    return true;
}

// A seeded deal: 17 cards for each chair and 3 bottom cards; with a wild card
// drawn after the deal when asked for.
void Deal(const long seed, const bool bWild, BYTE hands[3][MAX_CARD_COUNT], BYTE bottom[3],
          BYTE& wild) {
    srand48(seed);
    BYTE deck[FULL_CARD_COUNT];
    CLandLogic::RandCardList(deck, FULL_CARD_COUNT);
    for (int p = 0; p < 3; ++p) std::memcpy(hands[p], deck + p * 17, 17);
    std::memcpy(bottom, deck + 51, 3);
    wild = 0;
    if (bWild) {
        BYTE draw[1];
        CClientLogic::RandCardLaiZiList(draw, 1);
        wild = draw[0];
    }
}

int RunDeal(const Options& o, CClientLogic& logic) {
    BYTE hands[3][MAX_CARD_COUNT];
    BYTE bottom[3];
    BYTE wild = 0;
    const bool bRandomWild = o.wild == "random";
    Deal(o.seed, bRandomWild, hands, bottom, wild);
    std::string error;
    if (!bRandomWild && !SetWild(logic, o.wild, error)) return Fail(error);
    if (bRandomWild) logic.SetLaiZi(wild);
    std::printf("seed %ld", o.seed);
    if (logic.HasLaiZi()) {
        const BYTE card = logic.GetLaiZiCardData();
        std::printf(", wild rank %s",
                    cardtext::FormatCard(static_cast<BYTE>(card & MASK_VALUE), false).c_str());
    }
    std::printf("\n");
    const BYTE mode = logic.HasLaiZi() ? SORT_BY_VALUE_WILD_FIRST : SORT_BY_VALUE;
    for (int p = 0; p < 3; ++p) {
        logic.SortCardList(hands[p], 17, mode);
        std::printf("chair %d: %s\n", p, Show(hands[p], 17, o.hex).c_str());
    }
    logic.SortCardList(bottom, 3, mode);
    std::printf("bottom : %s\n", Show(bottom, 3, o.hex).c_str());
    return 0;
}

int RunType(const Options& o, const CLandLogic& logic) {
    std::vector<BYTE> cards;
    std::string error;
    std::string joined;
    for (const auto& c : o.cards) joined += c + " ";
    if (!ParseList(joined, cards, error)) return Fail(error);
    CardResultArray list;
    const BYTE type = logic.GetCardType(cards.data(), static_cast<BYTE>(cards.size()), &list);
    if (type == TYPE_INVALID) {
        std::printf("invalid: %s is no play\n", Show(cards.data(), cards.size(), o.hex).c_str());
        return 1;
    }
    std::printf("%s\n", ShowPlay(list[0], o.hex).c_str());
    return 0;
}

bool ReadTurn(const Options& o, const CLandLogic& logic, tagOutCardResult& turn,
              std::string& error) {
    std::vector<BYTE> cards;
    if (!ParseList(o.turn, cards, error)) {
        error = "bad turn: " + error;
        return false;
    }
    CardResultArray list;
    if (logic.GetCardType(cards.data(), static_cast<BYTE>(cards.size()), &list) == TYPE_INVALID) {
        error = "the turn " + o.turn + " is no play";
        return false;
    }
    turn = list[0];
    return true;
}

int RunBeats(const Options& o, const CLandLogic& logic) {
    if (o.turn.empty()) return Fail("beats needs --turn CARDS");
    std::string error;
    tagOutCardResult turn;
    if (!ReadTurn(o, logic, turn, error)) return Fail(error);
    std::vector<BYTE> cards;
    std::string joined;
    for (const auto& c : o.cards) joined += c + " ";
    if (!ParseList(joined, cards, error)) return Fail(error);
    CardResultArray list;
    const bool legal =
        logic.VerdictOutCard(cards.data(), static_cast<BYTE>(cards.size()), turn.cbResultCard,
                             turn.cbCardCount, turn.cbCardType, &list);
    std::printf("turn %s\n", ShowPlay(turn, o.hex).c_str());
    if (!legal) {
        std::printf("no: %s does not beat it\n", Show(cards.data(), cards.size(), o.hex).c_str());
        return 1;
    }
    std::printf("yes: %s\n", ShowPlay(list[0], o.hex).c_str());
    return 0;
}

int RunHint(const Options& o, const CClientLogic& logic) {
    std::vector<BYTE> hand;
    std::string error;
    std::string joined;
    for (const auto& c : o.cards) joined += c + " ";
    if (!ParseList(joined, hand, error)) return Fail(error);
    for (const BYTE card : hand) {
        if (card & MASK_SUBSTITUTE) return Fail("a hand holds cards as they are, without '*'");
    }
    tagOutCardResult turn{};
    const bool bLead = o.turn.empty();
    if (!bLead && !ReadTurn(o, logic, turn, error)) return Fail(error);
    tagOutCardResult result;
    const bool found = logic.SearchOutCard(hand.data(), static_cast<BYTE>(hand.size()),
                                           bLead ? nullptr : &turn, &result);
    if (!bLead) std::printf("turn %s\n", ShowPlay(turn, o.hex).c_str());
    if (!found) {
        std::printf("pass: nothing in the hand beats it\n");
        return 1;
    }
    tagPromCardResult hint{};
    hint.cbCardType = result.cbCardType;
    hint.cbCardCount = result.cbCardCount;
    std::memcpy(hint.cbCardData, result.cbResultCard, result.cbCardCount);
    logic.GetOriginalCard(hint.cbCardData, hint.cbCardCount, hint.cbHandCardData);
    std::printf("least play %s\n", ShowPlay(result, o.hex).c_str());
    std::printf("hint: select %s\n", Show(hint.cbHandCardData, hint.cbCardCount, o.hex).c_str());
    return 0;
}

void Demo() {
    CClientLogic logic;
    Options o;
    o.seed = 2024;
    o.wild = "random";
    std::printf("== a seeded wild-card deal ==\n");
    RunDeal(o, logic);
    BYTE hands[3][MAX_CARD_COUNT];
    BYTE bottom[3];
    BYTE wild = 0;
    Deal(o.seed, true, hands, bottom, wild);
    logic.SetLaiZi(wild);
    std::printf("\n== a few plays: each chair answers the play before it ==\n");
    BYTE counts[3] = {17, 17, 17};
    tagOutCardResult turn{};
    int owner = -1;
    for (int step = 0, chair = 0; step < 9; ++step, chair = (chair + 1) % 3) {
        if (owner == chair) turn = tagOutCardResult{};  // everyone passed: lead again
        tagOutCardResult play;
        const bool lead = turn.cbCardCount == 0;
        if (!logic.SearchOutCard(hands[chair], counts[chair], lead ? nullptr : &turn, &play)) {
            std::printf("chair %d passes\n", chair);
            continue;
        }
        BYTE held[MAX_CARD_COUNT];
        logic.GetOriginalCard(play.cbResultCard, play.cbCardCount, held);
        std::printf("chair %d %s %s (selects %s)\n", chair, lead ? "leads" : "beats with",
                    ShowPlay(play, false).c_str(), Show(held, play.cbCardCount, false).c_str());
        logic.RemoveCard(play.cbResultCard, play.cbCardCount, hands[chair], counts[chair]);
        counts[chair] = static_cast<BYTE>(counts[chair] - play.cbCardCount);
        turn = play;
        owner = chair;
    }
    std::printf("\n== the type of a play, and whether it beats a turn ==\n");
    const char* examples[][2] = {
        {"3 3 3 4 4 4 7 8", nullptr}, {"10 J Q K A", nullptr}, {"9 9 9 10", "3 3 3 4"}};
    CLandLogic classic;
    for (const auto& e : examples) {
        std::vector<BYTE> cards;
        std::string error;
        cardtext::ParseCards(e[0], cards, error);
        CardResultArray list;
        if (classic.GetCardType(cards.data(), static_cast<BYTE>(cards.size()), &list) !=
            TYPE_INVALID) {
            std::printf("%-18s -> %s\n", e[0], ShowPlay(list[0], false).c_str());
        }
        if (e[1] != nullptr) {
            std::vector<BYTE> t;
            cardtext::ParseCards(e[1], t, error);
            CardResultArray tl;
            classic.GetCardType(t.data(), static_cast<BYTE>(t.size()), &tl);
            const bool beats = classic.VerdictOutCard(cards.data(), static_cast<BYTE>(cards.size()),
                                                      tl[0].cbResultCard, tl[0].cbCardCount,
                                                      tl[0].cbCardType, nullptr);
            std::printf("%-18s beats %s: %s\n", e[0], e[1], beats ? "yes" : "no");
        }
    }
    std::printf("\n(zevad-cards --help for the commands)\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        Demo();
        return 0;
    }
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)name;
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--hex") {
            o.hex = true;
        } else if (arg == "--seed") {
            const char* v = value("--seed");
            char* end = nullptr;
            if (v == nullptr) return Fail("--seed needs a number");
            o.seed = std::strtol(v, &end, 10);
            if (end == v || *end != '\0') return Fail(std::string("bad seed: ") + v);
        } else if (arg == "--wild") {
            const char* v = value("--wild");
            if (v == nullptr) return Fail("--wild needs a rank");
            o.wild = v;
        } else if (arg == "--turn") {
            const char* v = value("--turn");
            if (v == nullptr) return Fail("--turn needs cards");
            o.turn = v;
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            return Fail("unknown option " + arg);
        } else if (o.command.empty()) {
            o.command = arg;
        } else {
            o.cards.push_back(arg);
        }
    }
    CClientLogic logic;
    if (o.command == "deal") {
        if (!o.cards.empty()) return Fail("deal takes no cards");
        return RunDeal(o, logic);
    }
    std::string error;
    if (o.wild == "random") return Fail("--wild random is for deal only");
    if (!SetWild(logic, o.wild, error)) return Fail(error);
    if (o.command != "type" && o.command != "beats" && o.command != "hint") {
        return Fail("unknown command " + o.command);
    }
    if (o.cards.empty()) return Fail(o.command + " needs cards");
    if (o.command == "type") return RunType(o, logic);
    if (o.command == "beats") return RunBeats(o, logic);
    return RunHint(o, logic);
}
