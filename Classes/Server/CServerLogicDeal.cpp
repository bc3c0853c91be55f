// Dealing and bottom cards of the server rules object.
//
// A normal deal first hands out whole four-card ranks (natural bombs), each to
// one chair that holds fewer than 14 cards, then fills every hand to 17 from the
// rest of the deck at random and scatters the bomb cards through the hands. The
// three cards left are the bottom cards. A prepared deal gives three fixed rows
// of 17 to the chairs in random order instead.

#include <cstdlib>
#include <cstring>

#include "Base/FileUtils.h"
#include "Base/SettingsStore.h"
#include "Server/CServerLogic.h"
#include "Server/ITableFrame.h"

// Deals the three hands and the bottom cards, then classes the bottom cards and gives each class
// its multiple. Prepared deals flow from text through ParseLandCard into one static list that all
// rules objects share. DealCard draws from that list by chance, checks the rows against a fresh
// deck and falls back on DealNormalCard when nothing was drawn or the rows do not fit. Loading and
// parsing both empty the list first, so a pointer returned by GetRandLandCardList must not be kept
// across either call.
std::vector<CServerLogic::tagLandCardDeal> CServerLogic::m_vecLandCard;

namespace {

constexpr BYTE kRankGroupCount = 13;  // A to K, four cards each, at the head of the deck
// Bombs come in fours, so a chair below the limit holds at most 12 and ends at 16, which never
// passes the 17 of a full hand.
constexpr BYTE kBombHandLimit = 14;   // a chair at this many cards takes no more bombs
constexpr char kLandCardEnd[] = "(end)";
constexpr const char* kBadLandCardText = "录入的牌不合格";

// A natural card of the deck: a value 1-13 in colours 0-3, or a joker.
bool IsDeckCard(const BYTE cbCard) {
    if (cbCard == CARD_SMALL_JOKER || cbCard == CARD_BIG_JOKER) return true;
    const BYTE cbValue = cbCard & MASK_VALUE;
    // A byte carrying any substitute bit is refused, so a prepared deal can only name natural
    // cards.
    return (cbCard & MASK_SUBSTITUTE) == 0 && (cbCard & MASK_COLOR) <= 0x30 && cbValue >= 1 &&
           cbValue <= 13;
}

// A deal is whole when every card is a deck card and none comes twice; the
// shared deck itself is never touched.
bool IsWholeDeal(const BYTE* const pCards, const size_t nCount) {
    // One flag for each possible byte value, so any card byte is a valid index.
    bool bUsed[256] = {};
    for (size_t i = 0; i < nCount; ++i) {
        if (!IsDeckCard(pCards[i]) || bUsed[pCards[i]]) return false;
        bUsed[pCards[i]] = true;
    }
    return true;
}

// Takes the cards out of a deck of up to 54 (all or nothing), closing it up.
bool RemoveDeckCards(const BYTE* const pCards, const BYTE cbCount, BYTE* const pDeck,
                     const BYTE cbDeckCount) {
    if (cbCount > cbDeckCount || cbDeckCount > FULL_CARD_COUNT) return false;
    // The search runs on a copy, so a card that is not found leaves the caller's deck as it was.
    BYTE cbCopy[FULL_CARD_COUNT];
    std::memcpy(cbCopy, pDeck, cbDeckCount);
    for (BYTE i = 0; i < cbCount; ++i) {
        BYTE* const pEnd = cbCopy + cbDeckCount;
        BYTE* pAt = cbCopy;
        while (pAt != pEnd && (*pAt != pCards[i] || *pAt == 0)) ++pAt;
        // Taken slots are zeroed and the search skips zeros, so a card listed twice fails the
        // second time, and a zero in pCards can never match.
        if (pAt == pEnd) return false;
        *pAt = 0;
    }
    // The kept cards move to the front in their old order and the tail is zeroed. Taking rows of
    // 17 from 54 cards leaves 37, then 20, then 3.
    BYTE cbKept = 0;
    for (BYTE i = 0; i < cbDeckCount; ++i)
        if (cbCopy[i] != 0) pDeck[cbKept++] = cbCopy[i];
    for (BYTE i = cbKept; i < cbDeckCount; ++i) pDeck[i] = 0;
    return true;
}

std::string TrimLine(const std::string& line) {
    size_t nBegin = 0;
    size_t nEnd = line.size();
    while (nBegin < nEnd && (line[nBegin] == ' ' || line[nBegin] == '\t')) ++nBegin;
    // The carriage return is dropped at the end only, which lets text with CR LF line ends parse
    // like text with plain LF.
    while (nEnd > nBegin &&
           (line[nEnd - 1] == ' ' || line[nEnd - 1] == '\t' || line[nEnd - 1] == '\r'))
        --nEnd;
    return line.substr(nBegin, nEnd - nBegin);
}

int HexDigit(const char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One row: exactly 17 hex values separated by commas and closed by ';', each a
// deck card, read as "%X" reads them (blanks before a value, an optional 0x,
// leading zeros); whatever follows the ';' is not read. False for anything else.
bool ParseLandCardRow(const std::string& line, BYTE (&cbRow)[NORMAL_HAND_COUNT]) {
    size_t nPos = 0;
    for (BYTE i = 0; i < NORMAL_HAND_COUNT; ++i) {
        while (nPos < line.size() && (line[nPos] == ' ' || line[nPos] == '\t')) ++nPos;
        // The prefix is skipped only when a hex digit follows it. Otherwise the 0 is read as the
        // value and the x then fails the separator test.
        if (nPos + 2 < line.size() && line[nPos] == '0' &&
            (line[nPos + 1] == 'x' || line[nPos + 1] == 'X') && HexDigit(line[nPos + 2]) >= 0)
            nPos += 2;
        unsigned nValue = 0;
        size_t nDigits = 0;
        while (nPos < line.size() && HexDigit(line[nPos]) >= 0) {
            nValue = nValue * 16 + static_cast<unsigned>(HexDigit(line[nPos]));
            // Testing after each digit keeps nValue from overflowing however long the digits run.
            // For 103 the value goes 1, 16, 259, and the row is refused at the last digit.
            if (nValue > 0xFF) return false;
            ++nDigits;
            ++nPos;
        }
        if (nDigits == 0) return false;
        while (nPos < line.size() && line[nPos] == ' ') ++nPos;
        // The first 16 values must be followed by a comma and the last by a semicolon, so a short
        // or long row fails here.
        const char cbSep = i + 1 < NORMAL_HAND_COUNT ? ',' : ';';
        if (nPos >= line.size() || line[nPos] != cbSep) return false;
        ++nPos;
        if (!IsDeckCard(static_cast<BYTE>(nValue))) return false;
        cbRow[i] = static_cast<BYTE>(nValue);
    }
    return true;
}

}  // namespace

// Rows collect in one deal until an "(end)" line closes it. Rows after the last "(end)" are never
// stored, and the list from an earlier call is gone even when the new text holds no usable deal.
size_t CServerLogic::ParseLandCard(const std::string& text) {
    m_vecLandCard.clear();
    tagLandCardDeal deal{};
    size_t nDealCount = 0;  // cards in the deal being built
    bool bDealBad = false;
    size_t nStart = 0;
    while (nStart < text.size()) {
        size_t nEnd = text.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = text.size();
        const std::string raw = text.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        const std::string line = TrimLine(raw);
        if (line.empty()) continue;
        if (line == kLandCardEnd) {
            // Three good rows give the 51 cards needed. The duplicate test has to wait until here
            // because the same card may stand in two different rows.
            if (!bDealBad && nDealCount == kLandCardDealSize &&
                IsWholeDeal(deal.cbCardData, kLandCardDealSize))
                m_vecLandCard.push_back(deal);
            deal = {};
            nDealCount = 0;
            bDealBad = false;
            continue;
        }
        BYTE cbRow[NORMAL_HAND_COUNT] = {};
        // The length limit applies to the untrimmed line, blanks included. The last test refuses a
        // fourth row before the copy below could run past the 51-card array.
        if (raw.size() > kLandCardLineMax || !ParseLandCardRow(line, cbRow) ||
            nDealCount + NORMAL_HAND_COUNT > kLandCardDealSize) {
            bDealBad = true;  // the block is dropped at its "(end)"
            continue;
        }
        std::memcpy(deal.cbCardData + nDealCount, cbRow, NORMAL_HAND_COUNT);
        nDealCount += NORMAL_HAND_COUNT;
    }
    return m_vecLandCard.size();
}

void CServerLogic::LoadLandCard() {
    // Emptied before reading, so a missing name or failed read leaves no prepared deals and
    // DealCard deals normally.
    m_vecLandCard.clear();
    const std::string name =
        base::SettingsStore::Shared().GetString(kLandCardFileKey, kLandCardFileDefault);
    std::string text;
    if (name.empty() || !base::FileUtils::ReadText(name, text, kLandCardFileMax)) return;
    ParseLandCard(text);
}

const CServerLogic::tagLandCardDeal* CServerLogic::GetRandLandCardList(const BYTE cbChance) {
    if (m_vecLandCard.empty()) return nullptr;
    // The remainder is 0 to 99, so a chance of 0 never draws, 30 draws on 0 to 29, and 100 or more
    // draws whenever the list has a deal.
    if (lrand48() % 100 >= cbChance) return nullptr;
    return &m_vecLandCard[static_cast<size_t>(lrand48()) % m_vecLandCard.size()];
}

void CServerLogic::RandMyCardList(BYTE cbCards[], const BYTE cbCount) {
    if (cbCards == nullptr || cbCount < 2) return;
    BYTE cbWork[FULL_CARD_COUNT * 4];
    // A list longer than the work buffer is left in its given order.
    if (cbCount > sizeof(cbWork)) return;
    std::memcpy(cbWork, cbCards, cbCount);
    for (BYTE i = 0; i < cbCount; ++i) {
        const BYTE cbLeft = static_cast<BYTE>(cbCount - i);
        // Each step draws from the cbLeft cards not yet placed, then the last of them fills the
        // gap. With 5 cards and r = 1, slot 1 goes out, slot 4 moves into it, and the next draw is
        // among 4.
        const long r = lrand48() % cbLeft;
        cbCards[i] = cbWork[r];
        cbWork[r] = cbWork[cbLeft - 1];
    }
}

void CServerLogic::DealCard(BYTE cbHandCard[LAND_PLAYER_COUNT][MAX_CARD_COUNT],
                            BYTE cbHandCount[LAND_PLAYER_COUNT], BYTE cbBackCard[BACK_CARD_COUNT],
                            const ITableFrame* const pITableFrame, const BYTE cbPaiKuChance,
                            const BYTE cbBombCount) const {
    bool bDealt = false;
    if (const tagLandCardDeal* const pDeal = GetRandLandCardList(cbPaiKuChance)) {
        BYTE cbDeck[FULL_CARD_COUNT];
        RandCardList(cbDeck, FULL_CARD_COUNT);
        // cbOrder[i] is the row that chair i receives; shuffling it keeps a row from being tied to
        // one chair.
        BYTE cbOrder[LAND_PLAYER_COUNT] = {0, 1, 2};
        RandMyCardList(cbOrder, LAND_PLAYER_COUNT);
        BYTE cbLeft = FULL_CARD_COUNT;
        // The hands are built locally, so the caller's arrays stay untouched until all three rows
        // have been taken from the deck.
        BYTE cbHands[LAND_PLAYER_COUNT][MAX_CARD_COUNT] = {};
        bDealt = true;
        for (BYTE i = 0; i < LAND_PLAYER_COUNT && bDealt; ++i) {
            const BYTE* const pRow = pDeal->cbCardData + cbOrder[i] * NORMAL_HAND_COUNT;
            std::memcpy(cbHands[i], pRow, NORMAL_HAND_COUNT);
            if (RemoveDeckCards(pRow, NORMAL_HAND_COUNT, cbDeck, cbLeft)) {
                cbLeft = static_cast<BYTE>(cbLeft - NORMAL_HAND_COUNT);
            } else {
                // The table frame is optional and serves only to report the bad deal; the fallback
                // works without it.
                if (pITableFrame != nullptr)
                    pITableFrame->ExportInformation(kBadLandCardText, true);
                bDealt = false;
            }
        }
        // After 3 rows of 17 exactly 3 of the 54 cards must be left, and these become the bottom
        // cards.
        if (bDealt && cbLeft == BACK_CARD_COUNT) {
            for (BYTE i = 0; i < LAND_PLAYER_COUNT; ++i) {
                std::memset(cbHandCard[i], 0, MAX_CARD_COUNT);
                std::memcpy(cbHandCard[i], cbHands[i], NORMAL_HAND_COUNT);
                // Shuffled so that the order of cards in the prepared row does not carry over into
                // the hand.
                RandMyCardList(cbHandCard[i], NORMAL_HAND_COUNT);
                cbHandCount[i] = NORMAL_HAND_COUNT;
            }
            std::memcpy(cbBackCard, cbDeck, BACK_CARD_COUNT);
        } else {
            bDealt = false;
        }
    }
    if (!bDealt) DealNormalCard(cbHandCard, cbHandCount, cbBackCard, cbBombCount);
    // Both kinds of deal leave the bottom cards unsorted, so they are sorted once here. The hands
    // stay in random order.
    SortCardList(cbBackCard, BACK_CARD_COUNT, SORT_BY_VALUE);
}

void CServerLogic::DealNormalCard(BYTE cbHandCard[LAND_PLAYER_COUNT][MAX_CARD_COUNT],
                                  BYTE cbHandCount[LAND_PLAYER_COUNT],
                                  BYTE cbBackCard[BACK_CARD_COUNT], BYTE cbBombCount) const {
    // Twelve bombs put 16 cards in every hand and leave 6: one more for each hand and 3 for the
    // bottom.
    if (cbBombCount > kMaxDealBombCount) cbBombCount = kMaxDealBombCount;
    BYTE cbDeck[FULL_CARD_COUNT];
    std::memcpy(cbDeck, m_cbCardData, FULL_CARD_COUNT);
    BYTE cbDeckCount = FULL_CARD_COUNT;
    BYTE cbBombCards[LAND_PLAYER_COUNT] = {};
    for (BYTE c = 0; c < LAND_PLAYER_COUNT; ++c) {
        cbHandCount[c] = 0;
        std::memset(cbHandCard[c], 0, MAX_CARD_COUNT);
    }

    // Whole ranks first.
    for (BYTE i = 0; i < cbBombCount; ++i) {
        // Removing a group closes the deck up, so the 13 - i groups left still lie at its head in
        // blocks of four and cbGroup * 4 stays the start of one.
        const BYTE cbGroup = static_cast<BYTE>(lrand48() % (kRankGroupCount - i));
        BYTE cbChair = static_cast<BYTE>(lrand48() % LAND_PLAYER_COUNT);
        // This ends because at most 11 bombs are out before any draw, while filling all three
        // chairs to the limit takes 12.
        while (cbHandCount[cbChair] >= kBombHandLimit)
            cbChair = static_cast<BYTE>((cbChair + 1) % LAND_PLAYER_COUNT);
        const BYTE cbFirst = static_cast<BYTE>(cbGroup * 4);
        std::memcpy(cbHandCard[cbChair] + cbHandCount[cbChair], cbDeck + cbFirst, 4);
        cbHandCount[cbChair] = static_cast<BYTE>(cbHandCount[cbChair] + 4);
        cbBombCards[cbChair] = static_cast<BYTE>(cbBombCards[cbChair] + 4);
        // For group 5 the block starts at 20, and the 30 cards after it move down by four.
        std::memmove(cbDeck + cbFirst, cbDeck + cbFirst + 4, cbDeckCount - cbFirst - 4);
        cbDeckCount = static_cast<BYTE>(cbDeckCount - 4);
    }

    // The rest at random, up to 17 each.
    BYTE cbLeft = cbDeckCount;
    for (BYTE c = 0; c < LAND_PLAYER_COUNT; ++c) {
        // The bomb cards already count toward 17, so a hand with two bombs draws 9 more.
        while (cbHandCount[c] < NORMAL_HAND_COUNT && cbLeft > BACK_CARD_COUNT) {
            const long k = lrand48() % cbLeft;
            cbHandCard[c][cbHandCount[c]++] = cbDeck[k];
            // The last undealt card fills the gap, so undealt cards always occupy the first cbLeft
            // slots.
            cbDeck[k] = cbDeck[cbLeft - 1];
            --cbLeft;
        }
    }

    // Scatter the bomb cards through each hand.
    for (BYTE c = 0; c < LAND_PLAYER_COUNT; ++c) {
        // Bomb cards were dealt first and start in the leading slots. Each of those slots is
        // swapped with a random one of the 17, which relies on the hand being full by now.
        for (BYTE k = 0; k < cbBombCards[c]; ++k) {
            const long j = lrand48() % NORMAL_HAND_COUNT;
            if (j != k) {
                const BYTE cbSwap = cbHandCard[c][k];
                cbHandCard[c][k] = cbHandCard[c][j];
                cbHandCard[c][j] = cbSwap;
            }
        }
    }
    // The three undealt cards have been kept at the front of the deck by the draws above.
    std::memcpy(cbBackCard, cbDeck, BACK_CARD_COUNT);
}

BYTE CServerLogic::GetBackCardType(const BYTE cbBackCard[BACK_CARD_COUNT]) const {
    BYTE cbCards[BACK_CARD_COUNT];
    std::memcpy(cbCards, cbBackCard, BACK_CARD_COUNT);
    SortCardList(cbCards, BACK_CARD_COUNT, SORT_BY_VALUE);
    // The sort puts the highest card first, so looking at the first two slots is enough to find
    // the jokers. They are settled before ranks and colours are compared.
    if (cbCards[0] == CARD_BIG_JOKER)
        return cbCards[1] == CARD_SMALL_JOKER ? BACK_ROCKET : BACK_BIG_JOKER;
    if (cbCards[0] == CARD_SMALL_JOKER) return BACK_SMALL_JOKER;

    const BYTE x = GetCardLogicValue(cbCards[0]);
    const BYTE y = GetCardLogicValue(cbCards[1]);
    const BYTE z = GetCardLogicValue(cbCards[2]);
    const BYTE cbColor = cbCards[0] & MASK_COLOR;
    const bool bOneColor =
        (cbCards[1] & MASK_COLOR) == cbColor && (cbCards[2] & MASK_COLOR) == cbColor;
    if (x == y && y == z) return BACK_THREE;
    // The bound on x keeps a run from starting at logic value 15: 14, 13, 12 is a straight, while
    // 15, 14, 13 is only a flush or plain.
    if (x == y + 1 && y == z + 1 && x < 15) return bOneColor ? BACK_STRAIGHT_FLUSH : BACK_STRAIGHT;
    return bOneColor ? BACK_FLUSH : BACK_PLAIN;
}

BYTE CServerLogic::GetBackCardMulitple(const BYTE cbType) {
    switch (cbType) {
        case BACK_ROCKET:
        case BACK_STRAIGHT_FLUSH:
        case BACK_THREE:
            return 4;
        case BACK_BIG_JOKER:
        case BACK_SMALL_JOKER:
        case BACK_FLUSH:
        case BACK_STRAIGHT:
            return 2;
        // Plain cards, the unused class and unknown values all get 1, which leaves a product
        // unchanged.
        default:
            return 1;
    }
}
