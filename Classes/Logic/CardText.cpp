/*
 * Converts between card bytes and readable text in both directions. ParseCards first runs
 * ParseCardWords, which splits the text and turns each token into a byte plus a flag telling
 * whether its suit is fixed, and then gives free colours to the cards without one. The formatting
 * functions go the other way one card at a time, and the list versions join those results with
 * separators. Both directions read the same rank and suit tables, and no state is kept between
 * calls.
 */
#include "Logic/CardText.h"

#include <cctype>
#include <cstdio>

#include "Logic/CLandLogic.h"

namespace cardtext {
namespace {

// Indexed by the low nibble of a card; slot 0 is a filler, since value 0 is no card.
constexpr const char* kRankText[16] = {"?", "A", "2",  "3", "4", "5", "6",  "7",
                                       "8", "9", "10", "J", "Q", "K", "SJ", "BJ"};
// Indexed by colour. The letters are lower case, so the parser must lower its upper-cased suit
// character again before it compares.
constexpr char kSuitLetter[4] = {'d', 'c', 'h', 's'};
// Each symbol takes several bytes in UTF-8, so these are strings and are compared whole.
constexpr const char* kSuitSymbol[4] = {"♦", "♣", "♥", "♠"};

// Expects upper-case text and returns 0 when nothing matches. The search starts at 1 so that "?"
// is never taken for a rank; "T" is a second spelling of 10.
int ValueOfRank(const std::string& rank) {
    for (int v = 1; v <= 15; ++v) {
        if (rank == kRankText[v]) return v;
    }
    if (rank == "T") return 10;
    return 0;
}

// Accepts "0x" with one or two digits and leaves card untouched when it returns false. It checks
// only the spelling; whether the byte is a card is left to the caller.
bool ParseHex(const std::string& token, BYTE& card) {
    if (token.size() < 3 || token.size() > 4 || token[0] != '0' ||
        (token[1] != 'x' && token[1] != 'X')) {
        return false;
    }
    unsigned value = 0;
    for (std::size_t i = 2; i < token.size(); ++i) {
        const int c = std::tolower(static_cast<unsigned char>(token[i]));
        if (!std::isxdigit(c)) return false;
        // For "0x4E" the value goes from 4 to 4 * 16 + 14 = 78, the small joker.
        value = value * 16 + static_cast<unsigned>(std::isdigit(c) ? c - '0' : c - 'a' + 10);
    }
    card = static_cast<BYTE>(value);
    return true;
}

}  // namespace

// Stops at the first bad token, so after a failure out may still hold the cards read before it.
bool ParseCardWords(const std::string_view text, std::vector<CardWord>& out, std::string& error) {
    out.clear();
    error.clear();
    std::vector<std::string> tokens;
    std::string current;
    for (const char ch : text) {
        if (std::isspace(static_cast<unsigned char>(ch)) || ch == ',') {
            if (!current.empty()) tokens.push_back(current);
            current.clear();
        } else {
            current.push_back(ch);
        }
    }
    // The last token has no separator after it, so the loop has not stored it yet.
    if (!current.empty()) tokens.push_back(current);
    if (tokens.size() > MAX_CARD_COUNT) {
        error = "more than 20 cards";
        return false;
    }
    for (const std::string& token : tokens) {
        BYTE card = 0;
        // Hex goes first: a well-formed hex byte that is no card is refused here and never tried
        // as a rank.
        if (ParseHex(token, card)) {
            if (!CLandLogic::IsValidCard(card)) {
                error = "not a card: " + token;
                return false;
            }
            out.push_back({card, true});
            continue;
        }
        std::string upper;
        // In the default "C" locale toupper changes only a to z, so the bytes of a suit symbol
        // pass through and still match kSuitSymbol.
        for (const char ch : token)
            upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
        // The jokers must be caught before the rank scan, which would stop at once on S or B and
        // leave an empty rank.
        if (upper == "SJ" || upper == "BJ") {
            out.push_back({upper == "SJ" ? CARD_SMALL_JOKER : CARD_BIG_JOKER, true});
            continue;
        }
        std::size_t pos = 0;
        // Takes the longest run of digits and rank letters: "10H" gives "10" and leaves "H" for
        // the suit. Cards need a separator, as "33" is read as one rank and refused.
        while (pos < upper.size() && (std::isdigit(static_cast<unsigned char>(upper[pos])) ||
                                      std::string("AJQKT").find(upper[pos]) != std::string::npos)) {
            ++pos;
        }
        const int value = ValueOfRank(upper.substr(0, pos));
        // Ace and jack need their letters: "1" and "11" are not in kRankText and give 0.
        if (value < 1 || value > 13) {
            error = "not a card: " + token;
            return false;
        }
        bool bSub = false;
        if (pos < upper.size() && upper[pos] == '*') {
            bSub = true;
            ++pos;
        }
        int colour = -1;
        if (pos < upper.size()) {
            const std::string suit = upper.substr(pos);
            for (int c = 0; c < 4; ++c) {
                if (suit.size() == 1 &&
                    std::tolower(static_cast<unsigned char>(suit[0])) == kSuitLetter[c])
                    colour = c;
                if (suit == kSuitSymbol[c]) colour = c;
            }
            if (colour < 0) {
                error = "bad suit in: " + token + " (use d c h s or ♦ ♣ ♥ ♠)";
                return false;
            }
        }
        // The substitute bit is set below only together with a colour, so without this check "A*"
        // would come out as a plain ace.
        if (bSub && colour < 0) {
            error = "a wild card played as a rank needs its suit: " + token;
            return false;
        }
        card = static_cast<BYTE>(value);
        // "A*h" gives 0x01 | 0x20 | 0x80 = 0xA1. A card without a suit keeps colour 0 and is
        // marked as unsuited.
        if (colour >= 0)
            card = static_cast<BYTE>(card | (colour << 4) | (bSub ? MASK_SUBSTITUTE : 0));
        out.push_back({card, colour >= 0});
    }
    return true;
}

// Works in two passes so that cards with a suit claim their bytes before the others choose. The
// order of the text is kept in out, which may be partly filled after a failure.
bool ParseCards(const std::string_view text, std::vector<BYTE>& out, std::string& error) {
    out.clear();
    std::vector<CardWord> words;
    if (!ParseCardWords(text, words, error)) return false;
    // Indexed by the whole byte, so "5h" (0x25) and "5*h" (0xA5) count as different cards.
    bool bUsed[256] = {};
    std::vector<int> pending;  // positions of cards that still need a colour
    for (const CardWord& word : words) {
        if (!word.bSuited) {
            pending.push_back(static_cast<int>(out.size()));
            out.push_back(word.cbCard);
            continue;
        }
        if (bUsed[word.cbCard]) {
            error = "card named twice: " + FormatCard(word.cbCard, true);
            return false;
        }
        bUsed[word.cbCard] = true;
        out.push_back(word.cbCard);
    }
    // For "3 3d" the second card already holds 0x03, so the first one skips colour 0 and becomes
    // 0x13.
    for (const int at : pending) {
        const BYTE value = out[at];
        bool bPlaced = false;
        for (int c = 0; c < 4 && !bPlaced; ++c) {
            const BYTE card = static_cast<BYTE>(value | (c << 4));
            if (!bUsed[card]) {
                bUsed[card] = true;
                out[at] = card;
                bPlaced = true;
            }
        }
        if (!bPlaced) {
            error = std::string("more than four cards of ") + kRankText[value];
            return false;
        }
    }
    return true;
}

// Bytes that are no card are printed as hex. A substitute gets its suit even when bSuit is false,
// because the parser refuses "A*" without one.
std::string FormatCard(const BYTE cbCard, const bool bSuit) {
    if (!CLandLogic::IsValidCard(cbCard)) {
        char buf[8];
        std::snprintf(buf, sizeof(buf), "0x%02X", cbCard);
        return buf;
    }
    std::string text = kRankText[cbCard & MASK_VALUE];
    if (cbCard == CARD_SMALL_JOKER || cbCard == CARD_BIG_JOKER) return text;
    const bool bSub = (cbCard & MASK_SUBSTITUTE) != 0;
    if (bSub) text += '*';
    if (bSuit || bSub) text += kSuitLetter[(cbCard & MASK_COLOR) >> 4];
    return text;
}

std::string FormatCards(const BYTE cbCards[], const std::size_t nCount, const bool bSuit) {
    std::string text;
    for (std::size_t i = 0; i < nCount; ++i) {
        if (i > 0) text += ' ';
        text += FormatCard(cbCards[i], bSuit);
    }
    return text;
}

// Without a usable wild card the substitute falls back to the "5*♠" form.
std::string ShowCard(const BYTE cbCard, const BYTE cbWild) {
    if (!CLandLogic::IsValidCard(cbCard)) return FormatCard(cbCard, false);
    if (cbCard == CARD_SMALL_JOKER || cbCard == CARD_BIG_JOKER)
        return kRankText[cbCard & MASK_VALUE];
    const char* const pszSuit = kSuitSymbol[(cbCard & MASK_COLOR) >> 4];
    const std::string rank = kRankText[cbCard & MASK_VALUE];
    if ((cbCard & MASK_SUBSTITUTE) == 0) return rank + pszSuit;
    // Only the value of the wild card counts; its colour is ignored, as the suit shown is that of
    // cbCard.
    const BYTE cbWildValue = cbWild & MASK_VALUE;
    if (cbWildValue < 1 || cbWildValue > 13) return rank + "*" + pszSuit;
    // 0xB5 with a jack as the wild card has colour 3 and value 5, which gives "J♠ as 5".
    return std::string(kRankText[cbWildValue]) + pszSuit + " as " + rank;
}

std::string ShowCards(const BYTE cbCards[], const std::size_t nCount, const BYTE cbWild) {
    // "J♠ as 5" holds spaces: a list with one is separated by commas.
    bool bWords = false;
    // The whole list is checked before any text is joined, so one spaced card switches every
    // separator to a comma.
    for (std::size_t i = 0; i < nCount; ++i)
        bWords = bWords || ShowCard(cbCards[i], cbWild).find(' ') != std::string::npos;
    std::string text;
    for (std::size_t i = 0; i < nCount; ++i) {
        if (i > 0) text += bWords ? ", " : " ";
        text += ShowCard(cbCards[i], cbWild);
    }
    return text;
}

// The mask drops the substitute bit, so 0xB5 reads "5", the rank it is played as.
std::string RankText(const BYTE cbCard) {
    if (cbCard == CARD_SMALL_JOKER) return "small joker";
    if (cbCard == CARD_BIG_JOKER) return "big joker";
    const BYTE cbValue = cbCard & MASK_VALUE;
    return cbValue >= 1 && cbValue <= 13 ? kRankText[cbValue] : "?";
}

std::string FormatHex(const BYTE cbCards[], const std::size_t nCount) {
    std::string text;
    char buf[8];
    for (std::size_t i = 0; i < nCount; ++i) {
        // The longest piece, " 0xFF", takes five characters and the terminator, so it fits in buf.
        std::snprintf(buf, sizeof(buf), i > 0 ? " 0x%02X" : "0x%02X", cbCards[i]);
        text += buf;
    }
    return text;
}

// The names must stay in the order of the TYPE_ constants, which index them directly. Values from
// TYPE_COUNT up give "unknown".
const char* TypeName(const BYTE cbType) {
    static constexpr const char* kNames[TYPE_COUNT] = {"invalid",
                                                       "single",
                                                       "pair",
                                                       "three",
                                                       "three with one",
                                                       "three with two",
                                                       "four with singles",
                                                       "four with pairs",
                                                       "single line",
                                                       "double line",
                                                       "three line",
                                                       "three line with one",
                                                       "three line with two",
                                                       "soft bomb",
                                                       "hard bomb",
                                                       "wild bomb",
                                                       "rocket"};
    return cbType < TYPE_COUNT ? kNames[cbType] : "unknown";
}

}  // namespace cardtext
