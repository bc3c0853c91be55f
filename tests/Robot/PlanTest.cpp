// The hand plan: the fast search finds the plain search's plan, every plan is a
// split of exactly the hand, and the plans of simple hands.

#include <gtest/gtest.h>

#include <algorithm>

#include "RobotTestUtil.h"

using robot_test::Cards;
using robot_test::ParseCards;

namespace {

using Group = CServerLogic::tagOutIndex;

// Equality is strict: the same groups in the same order. All six wing slots are compared whatever
// the type, so the two searches must also agree on how they leave unused slots.
bool SameGroups(const CServerLogic::OutIndexArray& a, const CServerLogic::OutIndexArray& b) {
    if (a.GetCount() != b.GetCount()) return false;
    for (int i = 0; i < a.GetCount(); ++i) {
        const Group& x = a[i];
        const Group& y = b[i];
        if (x.cbCardType != y.cbCardType || x.cbCardCount != y.cbCardCount ||
            x.cbTopIndex != y.cbTopIndex ||
            !std::equal(x.cbWingIndex, x.cbWingIndex + 6, y.cbWingIndex))
            return false;
    }
    return true;
}

// A seeded hand of n cards holding exactly `wild` cards of the wild rank.
Cards SeededHand(CServerLogic& logic, const long seed, const int n, const int wild) {
    // The seed fixes both the wild rank and the cards drawn. The caller's logic is changed as
    // well: it keeps this wild rank until SetLaiZi is called again.
    srand48(seed);
    const BYTE wildValue = static_cast<BYTE>(1 + lrand48() % 13);
    logic.SetLaiZi(wildValue);
    Cards naturals;
    Cards wilds;
    for (const BYTE card : CLandLogic::m_cbCardData) {
        ((card & MASK_VALUE) == wildValue ? wilds : naturals).push_back(card);
    }
    // Takes the requested number from the front of the wild cards in the deck, so wild must not
    // exceed the four cards of a rank. The remaining n - wild cards come from the other ranks.
    Cards hand(wilds.begin(), wilds.begin() + wild);
    for (int i = 0; i < n - wild; ++i) {
        const size_t pick = static_cast<size_t>(lrand48()) % naturals.size();
        hand.push_back(naturals[pick]);
        // Drawn cards leave the pool, so no card can appear twice in a hand.
        naturals.erase(naturals.begin() + static_cast<long>(pick));
    }
    return hand;
}

// Wild cards are left out of the counts because the searches take their number as a separate
// argument; counting them here would give the hand too many cards.
void NaturalCounts(const CServerLogic& logic, const Cards& hand, BYTE (&counts)[RANK_COUNT]) {
    std::fill(counts, counts + RANK_COUNT, BYTE{0});
    for (const BYTE card : hand) {
        if (!logic.IsLaiZiCard(card)) ++counts[CLandLogic::GetCardIndex(card)];
    }
}

}  // namespace

TEST(PlanSearch, FastSearchFindsThePlainPlan) {
    CServerLogic logic;
    uint64_t fastNodes = 0;
    uint64_t plainNodes = 0;
    for (long seed = 1; seed <= 1500; ++seed) {
        // The size alternates by 2 and the wild count cycles by 5, so ten seeds in a row cover
        // each pairing of 17 or 20 cards with 0 to 4 wild cards.
        const int n = seed % 2 == 0 ? 20 : 17;
        const int wild = static_cast<int>(seed % 5);
        const Cards hand = SeededHand(logic, seed, n, wild);
        BYTE counts[RANK_COUNT];
        NaturalCounts(logic, hand, counts);
        BYTE before[RANK_COUNT];
        std::copy(counts, counts + RANK_COUNT, before);

        CServerLogic::OutIndexArray fast;
        CServerLogic::OutIndexArray plain;
        uint32_t fastCount = 0;
        uint32_t plainCount = 0;
        ASSERT_TRUE(logic.AnalyseCardIndex(counts, static_cast<BYTE>(wild), INDEX_BIG_JOKER, fast,
                                           &fastCount));
        // The search works on the caller's array and must put it back as it was. The plain search
        // reads the same array next, so a leftover change would have the two plan different hands.
        ASSERT_TRUE(std::equal(counts, counts + RANK_COUNT, before)) << "counts restored";
        ASSERT_TRUE(logic.AnalyseCardIndexPlain(counts, static_cast<BYTE>(wild), INDEX_BIG_JOKER,
                                                plain, &plainCount));
        // The cuts may save nodes but not change the result: the fast search must return the same
        // plan, not merely an equally good one.
        ASSERT_TRUE(SameGroups(fast, plain)) << "seed " << seed << " wild " << wild;
        ASSERT_LE(fastCount, plainCount);
        fastNodes += fastCount;
        plainNodes += plainCount;
    }
    // The cuts are worth having.
    EXPECT_LT(fastNodes * 2, plainNodes);
}

TEST(PlanSearch, EveryPlanIsASplitOfExactlyTheHand) {
    CServerLogic logic;
    for (long seed = 1; seed <= 1500; ++seed) {
        const int n = seed % 3 == 0 ? 20 : 17;
        const int wild = seed % 4 == 0 ? 0 : static_cast<int>(seed % 5);
        Cards hand = SeededHand(logic, seed, n, wild);
        if (seed % 7 == 0) logic.SetLaiZi(0);  // some classic hands
        CardResultArray plan;
        logic.AnalyseCard(hand.data(), static_cast<BYTE>(hand.size()), plan);
        Cards used;
        for (int g = 0; g < plan.GetCount(); ++g) {
            const tagOutCardResult& play = plan[g];
            ASSERT_GT(play.cbCardCount, 0);
            for (BYTE c = 0; c < play.cbCardCount; ++c) {
                // Substituted wild cards are turned back into the real cards, since otherwise a
                // wild 9 used as a 6 would look like a card the hand never had.
                used.push_back(logic.GetOriginalCard(play.cbResultCard[c]));
            }
        }
        Cards sortedHand = hand;
        std::sort(sortedHand.begin(), sortedHand.end());
        std::sort(used.begin(), used.end());
        // Comparing sorted lists catches both kinds of error: a card left out of the plan and a
        // card used in two groups.
        ASSERT_EQ(used, sortedHand) << "seed " << seed;
        // Greatest group first.
        for (int g = 1; g < plan.GetCount(); ++g) {
            // Type numbers serve as the order, and equal types may stand side by side.
            ASSERT_GE(plan[g - 1].cbCardType, plan[g].cbCardType) << "seed " << seed;
        }
    }
}

TEST(PlanSearch, LinesRecordedAboveTheirLowestNaturalCardShareNoCard) {
    // Wild 9: 10 J Q K with two wild cards reads as a line up to the A while the
    // natural A stays a single; the A must not be used twice.
    CServerLogic logic;
    logic.SetLaiZi(0x09);
    const Cards hand = ParseCards("9 9 10 J Q K A 3 3 3 5 7");
    CardResultArray plan;
    logic.AnalyseCard(hand.data(), static_cast<BYTE>(hand.size()), plan);
    Cards used;
    for (int g = 0; g < plan.GetCount(); ++g) {
        for (BYTE c = 0; c < plan[g].cbCardCount; ++c) {
            used.push_back(logic.GetOriginalCard(plan[g].cbResultCard[c]));
        }
    }
    Cards sortedHand = hand;
    std::sort(sortedHand.begin(), sortedHand.end());
    std::sort(used.begin(), used.end());
    // The hand has a single A. If the line took the natural A while the plan also kept it as a
    // group of its own, the used list would hold it twice and differ.
    EXPECT_EQ(used, sortedHand);
}

struct PlanCase {
    const char* name;
    const char* hand;
    int groups;
    BYTE firstType;  // type of the greatest group
    BYTE singles;
};

TEST(PlanSearch, PlansOfSimpleHands) {
    // In 5 5 5 8 8 J J 2 the three takes 8 8, leaving J J and the 2: three groups with one single.
    // The plane 3 3 3 4 4 4 takes both pairs as wings, so only the K is left over, two groups in
    // all.
    const PlanCase cases[] = {
        {"a single", "7", 1, TYPE_SINGLE, 1},
        {"one play: three with two", "3 3 3 4 4", 1, TYPE_THREE_TAKE_TWO, 0},
        {"one play: a line", "3 4 5 6 7 8", 1, TYPE_SINGLE_LINE, 0},
        {"one play: the rocket", "X D", 1, TYPE_ROCKET, 0},
        {"rocket and a bomb", "X D 5 5 5 5 9", 3, TYPE_ROCKET, 1},
        {"a line and leftovers", "3 4 5 6 7 9 9 K", 3, TYPE_SINGLE_LINE, 1},
        {"a plane takes pair wings", "3 3 3 4 4 4 9 9 J J K", 2, TYPE_THREE_LINE_TAKE_TWO, 1},
        {"a three takes the lowest pair", "5 5 5 8 8 J J 2", 3, TYPE_THREE_TAKE_TWO, 1},
        {"only singles", "3 5 7 9 J K 2", 7, TYPE_SINGLE, 7},
    };
    CServerLogic logic;
    for (const PlanCase& c : cases) {
        const Cards hand = ParseCards(c.hand);
        CardResultArray plan;
        logic.AnalyseCard(hand.data(), static_cast<BYTE>(hand.size()), plan);
        EXPECT_EQ(plan.GetCount(), c.groups) << c.name;
        // An empty plan has no first group to read; the count check above already reports that
        // case.
        if (plan.GetCount() > 0) {
            EXPECT_EQ(plan[0].cbCardType, c.firstType) << c.name;
        }
        EXPECT_EQ(logic.AnalyseSinleCardCount(hand.data(), static_cast<BYTE>(hand.size())),
                  c.singles)
            << c.name;
    }
}

TEST(PlanSearch, RefusesCountsNoHandCanHold) {
    CServerLogic logic;
    CServerLogic::OutIndexArray groups;
    // Six ranks of four make 24 cards, more than the 20 a hand can hold, although no single rank
    // is over its limit.
    BYTE counts[RANK_COUNT] = {4, 4, 4, 4, 4, 4};  // 24 cards
    EXPECT_FALSE(logic.AnalyseCardIndex(counts, 0, INDEX_BIG_JOKER, groups));
    BYTE five[RANK_COUNT] = {5};  // five natural 3s
    EXPECT_FALSE(logic.AnalyseCardIndex(five, 0, INDEX_BIG_JOKER, groups));
    BYTE jokers[RANK_COUNT] = {};
    // There is one big joker in a deck, so a joker rank has a lower limit than the four of other
    // ranks.
    jokers[INDEX_BIG_JOKER] = 2;
    EXPECT_FALSE(logic.AnalyseCardIndex(jokers, 0, INDEX_BIG_JOKER, groups));
    BYTE few[RANK_COUNT] = {1};
    // The natural count is fine here; five wild cards are not, as one rank supplies at most four.
    EXPECT_FALSE(logic.AnalyseCardIndex(few, 5, INDEX_BIG_JOKER, groups));
    // The same array went through all four refusals, so none of them may have left a partial plan
    // in it.
    EXPECT_EQ(groups.GetCount(), 0);
    CardResultArray plan;
    // A null hand with a nonzero count must give an empty plan instead of being read.
    logic.AnalyseCard(nullptr, 5, plan);
    EXPECT_EQ(plan.GetCount(), 0);
}
