// Every legal play of a hand: the listing against an exhaustive check of every
// set of the hand's cards and every type, on small seeded hands, classic and
// wild, as leads and against turns; and a few hands whose lists read plainly.

#include <algorithm>
#include <random>
#include <set>
#include <tuple>

#include "CardTestUtil.h"

namespace {

using PlayKey = std::tuple<BYTE, uint64_t, BYTE, BYTE, BYTE>;  // type, ranks, wild, top, count

PlayKey KeyOf(const tagOutCardPlay& p) {
    return {p.cbCardType, p.qwRanks, p.cbWildCount, p.cbTopIndex, p.cbCardCount};
}

uint64_t PackedRanks(const BYTE* cards, const BYTE n) {
    uint64_t q = 0;
    for (BYTE i = 0; i < n; ++i) q += uint64_t{1} << (4 * CLandLogic::GetCardIndex(cards[i]));
    return q;
}

// Every set of the hand's cards (natural cards by rank, and a number of wild
// cards), every type: the table's reading, kept when the client takes the cards
// on the turn, the reading beats it, a bomb is what the rules read, and the cards
// are the reading's own (natural cards first, wild cards only for what they lack).
std::set<PlayKey> Exhaustive(const CLandLogic& logic, const std::vector<BYTE>& hand,
                             const tagOutCardResult* turn) {
    std::vector<std::vector<BYTE>> byRank(RANK_COUNT);
    std::vector<BYTE> wilds;
    for (const BYTE c : hand) {
        if (logic.IsLaiZiCard(c))
            wilds.push_back(c);
        else
            byRank[CLandLogic::GetCardIndex(c)].push_back(c);
    }
    std::set<PlayKey> keys;
    BYTE take[RANK_COUNT] = {};
    const BYTE* turnCards = turn != nullptr ? turn->cbResultCard : nullptr;
    const BYTE turnCount = turn != nullptr ? turn->cbCardCount : 0;
    const BYTE turnType = turn != nullptr ? turn->cbCardType : 0;
    auto visit = [&](auto& self, const int r) -> void {
        if (r < RANK_COUNT) {
            for (BYTE k = 0; k <= byRank[r].size(); ++k) {
                take[r] = k;
                self(self, r + 1);
            }
            take[r] = 0;
            return;
        }
        for (BYTE w = 0; w <= wilds.size(); ++w) {
            std::vector<BYTE> cards;
            for (int i = 0; i < RANK_COUNT; ++i)
                cards.insert(cards.end(), byRank[i].begin(), byRank[i].begin() + take[i]);
            cards.insert(cards.end(), wilds.begin(), wilds.begin() + w);
            const BYTE n = Count(cards);
            if (n == 0) continue;
            if (!logic.VerdictOutCard(cards.data(), n, turnCards, turnCount, turnType, nullptr))
                continue;
            for (BYTE type = 1; type < TYPE_COUNT; ++type) {
                tagOutCardResult reading{};
                if (!logic.IsCardType(cards.data(), n, type, &reading) || reading.cbCardCount != n)
                    continue;
                if (IsBombType(type) && logic.AnalyseBombType(cards.data(), n, nullptr) != type)
                    continue;
                if (turn != nullptr && !logic.CompareCard(turnCards, turnCount, turnType,
                                                          reading.cbResultCard, n, type))
                    continue;
                const uint64_t ranks = PackedRanks(reading.cbResultCard, n);
                bool own = true;
                for (int i = 0; i < RANK_COUNT && own; ++i) {
                    const BYTE e = (ranks >> (4 * i)) & 0x0F;
                    own = take[i] == std::min<BYTE>(e, Count(byRank[i]));
                }
                if (!own) continue;
                keys.insert({type, ranks, w, CLandLogic::GetCardIndex(reading.cbResultCard[0]), n});
            }
        }
    };
    visit(visit, 0);
    return keys;
}

// Checks the listing of one hand on one turn against the exhaustive check.
void CheckHand(const CLandLogic& logic, const std::vector<BYTE>& hand,
               const tagOutCardResult* turn) {
    std::vector<tagOutCardPlay> plays;
    logic.SearchAllOutCard(hand.data(), Count(hand), turn ? turn->cbResultCard : nullptr,
                           turn ? turn->cbCardCount : 0, turn ? turn->cbCardType : 0, plays);
    std::set<PlayKey> listed;
    for (const tagOutCardPlay& p : plays) {
        EXPECT_TRUE(listed.insert(KeyOf(p)).second) << "listed twice: type " << int(p.cbCardType)
                                                    << " in " << Text(hand.data(), hand.size());
        tagOutCardResult cards{};
        EXPECT_TRUE(logic.MakeOutCardPlay(hand.data(), Count(hand), p, cards))
            << "type " << int(p.cbCardType) << " from " << Text(hand.data(), hand.size());
    }
    const std::set<PlayKey> expected = Exhaustive(logic, hand, turn);
    const std::string where = "hand " + Text(hand.data(), hand.size()) + " wild " +
                              std::to_string(logic.GetLaiZiCardData()) + " turn " +
                              (turn ? Text(*turn) : std::string("(lead)"));
    for (const PlayKey& k : expected) {
        if (listed.count(k) == 0) {
            ADD_FAILURE() << "missing type " << int(std::get<0>(k)) << " ranks " << std::hex
                          << std::get<1>(k) << std::dec << " wild " << int(std::get<2>(k))
                          << " top " << int(std::get<3>(k)) << "; " << where;
        }
    }
    for (const PlayKey& k : listed) {
        if (expected.count(k) == 0) {
            ADD_FAILURE() << "not legal: type " << int(std::get<0>(k)) << " ranks " << std::hex
                          << std::get<1>(k) << std::dec << " wild " << int(std::get<2>(k))
                          << " top " << int(std::get<3>(k)) << "; " << where;
        }
    }
}

struct Small {
    std::vector<BYTE> hand;
    std::vector<BYTE> other;  // a second hand whose plays are the turns
    BYTE wild;
};

// A hand of n cards holding exactly w wild cards (classic when w < 0).
Small MakeSmall(std::mt19937& rng, const int n, const int w) {
    Small s;
    const BYTE wildValue = static_cast<BYTE>(1 + rng() % 13);
    s.wild = w >= 0 ? wildValue : 0;
    std::vector<BYTE> naturals, wilds;
    for (const BYTE c : CLandLogic::m_cbCardData)
        ((w >= 0 && (c & MASK_VALUE) == wildValue) ? wilds : naturals).push_back(c);
    std::shuffle(naturals.begin(), naturals.end(), rng);
    std::shuffle(wilds.begin(), wilds.end(), rng);
    const int nw = std::max(w, 0);
    s.hand.assign(wilds.begin(), wilds.begin() + nw);
    s.hand.insert(s.hand.end(), naturals.begin(), naturals.begin() + (n - nw));
    s.other.assign(naturals.begin() + (n - nw), naturals.begin() + (n - nw) + 12);
    if (w >= 0 && nw < 4) s.other.push_back(wilds[3]);
    return s;
}

class CardPlays : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST_P(CardPlays, ListingMatchesTheExhaustiveCheck) {
    const bool wild = GetParam();
    std::mt19937 rng(wild ? 4242 : 2424);
    for (int round = 0; round < (wild ? 48 : 30); ++round) {
        const int n = wild ? 9 + round % 4 : 12;
        const Small s = MakeSmall(rng, n, wild ? 1 + (round / 4) % 4 : -1);
        CLandLogic logic;
        logic.SetLaiZi(s.wild);
        CheckHand(logic, s.hand, nullptr);
        if (::testing::Test::HasFailure()) return;
        // Turns: the other hand's plays of every type, each answered.
        std::vector<tagOutCardPlay> turns;
        logic.SearchAllOutCard(s.other.data(), Count(s.other), nullptr, 0, 0, turns);
        std::set<BYTE> seen;
        for (const tagOutCardPlay& t : turns) {
            if (!seen.insert(t.cbCardType).second && rng() % 4 != 0) continue;
            tagOutCardResult turn{};
            ASSERT_TRUE(logic.MakeOutCardPlay(s.other.data(), Count(s.other), t, turn));
            CheckHand(logic, s.hand, &turn);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ClassicAndWild, CardPlays, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Wild" : "Classic"; });

// The listing gives the plays it always gave, in the same order: seeded deals,
// classic, wild and with four wild cards in one hand, each hand's answers to
// the plays of every type of another, and whole hands played by least plays
// with every hand's listing (a lead or an answer) and a random part of the
// mover's hand asked at each turn, folded into one digest. A deliberate change
// of the listing changes the digest; speed must not.
TEST(CardPlaysDigest, ListingsOfSeededHandsAreUnchanged) {
    Digest digest;
    long situations = 0;
    std::vector<tagOutCardPlay> plays;
    const auto list = [&](const CLandLogic& logic, const BYTE* hand, const BYTE n,
                          const tagOutCardResult* turn) {
        const int k = logic.SearchAllOutCard(hand, n, turn ? turn->cbResultCard : nullptr,
                                             turn ? turn->cbCardCount : 0,
                                             turn ? turn->cbCardType : 0, plays);
        digest.Mix(&k, sizeof k);
        for (const tagOutCardPlay& p : plays) {
            digest.Mix(&p.cbCardType, 4);  // type, count, wild cards, top
            digest.Mix(&p.qwRanks, sizeof p.qwRanks);
        }
        ++situations;
    };
    std::mt19937 rng(777);
    std::vector<BYTE> deck(CLandLogic::m_cbCardData, CLandLogic::m_cbCardData + FULL_CARD_COUNT);
    std::vector<tagOutCardPlay> turns;
    for (int d = 0; d < 1500; ++d) {
        std::shuffle(deck.begin(), deck.end(), rng);
        BYTE wild = 0;
        if (d % 3 == 1) wild = CLandLogic::m_cbCardData[rng() % NORMAL_CARD_COUNT];
        if (d % 3 == 2) {
            // All four wild cards into the first hand.
            const BYTE value = static_cast<BYTE>(1 + rng() % 13);
            wild = value;
            const auto isWild = [value](const BYTE c) {
                return (c & MASK_VALUE) == value && c < CARD_SMALL_JOKER;
            };
            int free = 0;
            for (int i = 20; i < FULL_CARD_COUNT; ++i) {
                if (!isWild(deck[i])) continue;
                while (isWild(deck[free])) ++free;
                std::swap(deck[free], deck[i]);
            }
        }
        CLandLogic logic;
        logic.SetLaiZi(wild);
        BYTE hands[3][MAX_CARD_COUNT];
        BYTE counts[3];
        DealHands(deck, hands, counts);
        for (int p = 0; p < 3; ++p) {
            const int q = (p + 1) % 3;
            logic.SearchAllOutCard(hands[q], counts[q], nullptr, 0, 0, turns);
            BYTE seen[TYPE_COUNT] = {};
            for (const tagOutCardPlay& t : turns) {
                if (seen[t.cbCardType]++ && rng() % 16 != 0) continue;
                tagOutCardResult turn{};
                ASSERT_TRUE(logic.MakeOutCardPlay(hands[q], counts[q], t, turn));
                list(logic, hands[p], counts[p], &turn);
            }
        }
        PlayByLeastPlays(logic, hands, counts, [&](const tagOutCardResult* pTurn, const int chair) {
            for (int p = 0; p < 3; ++p) list(logic, hands[p], counts[p], pTurn);
            BYTE part[MAX_CARD_COUNT];
            list(logic, part, RandomPart(rng, hands[chair], counts[chair], part), pTurn);
        });
    }
    EXPECT_EQ(situations, 342359);
    EXPECT_EQ(digest.value, 0xd53ad2a1d83204bcull);
}
