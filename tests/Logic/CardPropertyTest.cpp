// Property checks over seeded random deals, classic and wild: every searched
// play is legal on its turn and made of the hand's cards, typed plays re-type
// to themselves, nothing beats itself, sorting and removal keep the cards, and
// on small hands the search finds an answer exactly when one exists.

#include <algorithm>
#include <random>

#include "CardTestUtil.h"

namespace {

// Three hands with no card in common, each with its own count. A cbWild of 0 means a classic deal,
// and passing it to SetLaiZi leaves no wild card set.
struct Deal {
    BYTE cbHand[3][MAX_CARD_COUNT];
    BYTE cbCount[3];
    BYTE cbWild;
};

// Hands of cbFirst and cbSecond cards and a third of what is left (at most 17).
Deal MakeDeal(std::mt19937& rng, const bool bWild, const BYTE cbFirst, const BYTE cbSecond = 17) {
    Deal deal{};
    std::vector<BYTE> deck(CLandLogic::m_cbCardData, CLandLogic::m_cbCardData + FULL_CARD_COUNT);
    std::shuffle(deck.begin(), deck.end(), rng);
    deal.cbCount[0] = cbFirst;
    deal.cbCount[1] = cbSecond;
    // Hands of 20 and 20 leave 14 cards for the third, while 17 and 17 leave 20, which is cut to
    // 17. The first two counts must not add up to more than the deck, and neither may exceed
    // MAX_CARD_COUNT.
    deal.cbCount[2] = static_cast<BYTE>(std::min(17, FULL_CARD_COUNT - cbFirst - cbSecond));
    // The start offset moves on by each hand's count, so the hands are separate slices of one
    // shuffled deck.
    int at = 0;
    for (int p = 0; p < 3; ++p) {
        std::copy(deck.begin() + at, deck.begin() + at + deal.cbCount[p], deal.cbHand[p]);
        at += deal.cbCount[p];
    }
    // The wild card is picked from the first NORMAL_CARD_COUNT entries of the deck table, which
    // keeps jokers out. A classic deal skips this draw, so it uses the generator differently from
    // a wild one.
    deal.cbWild = bWild ? CLandLogic::m_cbCardData[rng() % NORMAL_CARD_COUNT] : 0;
    return deal;
}

// The weakest play of each ordinary type and length, as a turn to be beaten.
std::vector<std::vector<BYTE>> WeakTurns() {
    std::vector<std::vector<BYTE>> turns;
    // Builds count cards of one rank in successive colours: index 0 with three cards gives 0x03,
    // 0x13 and 0x23. The colours must stay within 0 to 3, or the bytes are no longer cards.
    auto rankCards = [](const int index, const int count, const int colourFrom = 0) {
        std::vector<BYTE> v;
        const BYTE value = CLandLogic::IndexToValue(static_cast<BYTE>(index));
        for (int c = 0; c < count; ++c)
            v.push_back(static_cast<BYTE>(value | ((colourFrom + c) << 4)));
        return v;
    };
    // The first list is taken by value, so the caller's list stays as it was and the result can be
    // assigned back to it.
    auto join = [](std::vector<BYTE> a, const std::vector<BYTE>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    turns.push_back(rankCards(0, 1));
    turns.push_back(rankCards(0, 2));
    turns.push_back(rankCards(0, 3));
    turns.push_back(join(rankCards(0, 3), rankCards(1, 1)));
    turns.push_back(join(rankCards(0, 3), rankCards(1, 2)));
    // The last two fixed shapes are four of a rank with two singles, 3333 4 5, and with two pairs,
    // 3333 44 55.
    turns.push_back(join(join(rankCards(0, 4), rankCards(1, 1)), rankCards(2, 1)));
    turns.push_back(join(join(rankCards(0, 4), rankCards(1, 2)), rankCards(2, 2)));
    for (int unit = 1; unit <= 3; ++unit) {
        // The shortest lines are five singles, three pairs or two triples. Length 12 is the cap
        // because it covers indexes 0 to 11, which is 3 up to the ace, and twos and jokers stay
        // out.
        const int minLen = unit == 1 ? 5 : unit == 2 ? 3 : 2;
        for (int len = minLen; len * unit <= MAX_CARD_COUNT && len <= 12; ++len) {
            std::vector<BYTE> line;
            for (int r = 0; r < len; ++r) line = join(line, rankCards(r, unit));
            turns.push_back(line);
        }
    }
    for (int wing = 1; wing <= 2; ++wing) {
        // Each plane has k triples and k wings of one or two cards. With k = 2 and wing = 1 it is
        // 333 444 5 6. The wings start at rank k, so they never add a fourth card to a triple.
        for (int k = 2; k * (3 + wing) <= MAX_CARD_COUNT; ++k) {
            std::vector<BYTE> plane;
            for (int r = 0; r < k; ++r) plane = join(plane, rankCards(r, 3));
            for (int r = 0; r < k; ++r) plane = join(plane, rankCards(k + r, wing));
            turns.push_back(plane);
        }
    }
    turns.push_back(rankCards(0, 4));  // a hard bomb
    return turns;
}

// Two lists hold the same cards, duplicates included, exactly when their sorted copies are equal.
std::vector<BYTE> Sorted(const BYTE* cards, const std::size_t n) {
    std::vector<BYTE> v(cards, cards + n);
    std::sort(v.begin(), v.end());
    return v;
}

class CardProperty : public ::testing::TestWithParam<bool> {
protected:
    // Checks one searched answer against its turn and hand.
    void CheckAnswer(const CLandLogic& logic, const BYTE* hand, const BYTE n,
                     const tagOutCardResult& turn, const tagOutCardResult& answer) {
        // A failed assertion in this helper returns from the helper alone, and the calling test
        // goes on with its next answer.
        CardResultArray list;
        ASSERT_TRUE(logic.VerdictOutCard(answer.cbResultCard, answer.cbCardCount, turn.cbResultCard,
                                         turn.cbCardCount, turn.cbCardType, &list))
            << "answer " << Text(answer) << " to " << Text(turn) << " from " << Text(hand, n);
        EXPECT_TRUE(logic.IsTablePlay(answer, turn.cbResultCard, turn.cbCardCount, turn.cbCardType))
            << "the table refuses " << Text(answer) << " on " << Text(turn);
        // Removal edits the list, so a copy is used and the hand stays whole for the next turn.
        // Success also shows that the answer uses no card more often than the hand holds it.
        std::vector<BYTE> copy(hand, hand + n);
        EXPECT_TRUE(logic.SafeRemoveCard(answer.cbResultCard, answer.cbCardCount, copy.data(), n))
            << "answer " << Text(answer) << " is not in " << Text(hand, n);
        EXPECT_FALSE(logic.CompareCard(answer.cbResultCard, answer.cbCardCount, answer.cbCardType,
                                       answer.cbResultCard, answer.cbCardCount, answer.cbCardType));
    }
};

}  // namespace

TEST_P(CardProperty, SearchedPlaysAreLegalAndHeld) {
    const bool bWild = GetParam();
    std::mt19937 rng(bWild ? 2024 : 1999);
    const auto weak = WeakTurns();
    int nAnswers = 0;
    for (int round = 0; round < 300; ++round) {
        // Even rounds deal 17 cards to the first two hands and odd rounds 20, so both hand sizes
        // are searched.
        const BYTE cbHandCount = round % 2 == 0 ? 17 : 20;
        const Deal deal = MakeDeal(rng, bWild, cbHandCount, cbHandCount);
        CLandLogic logic;
        logic.SetLaiZi(deal.cbWild);
        // Turns that a real hand produces: its answers to the weakest plays and its lead.
        std::vector<tagOutCardResult> turns;
        tagOutCardResult lead{};
        // A null turn asks for a lead, and a hand that holds cards can always lead something, so a
        // failed search stops the test.
        ASSERT_TRUE(logic.SearchOutCard(deal.cbHand[0], deal.cbCount[0], nullptr, &lead));
        EXPECT_TRUE(logic.IsTablePlay(lead, nullptr, 0, TYPE_INVALID)) << Text(lead);
        turns.push_back(lead);
        for (const auto& w : weak) {
            CardResultArray list;
            // The low plays are typed by an object with no wild card set. Otherwise a play of
            // threes could be read as wild cards whenever 3 is the deal's wild rank.
            CLandLogic plain;
            if (plain.GetCardType(w.data(), static_cast<BYTE>(w.size()), &list) == TYPE_INVALID)
                continue;
            tagOutCardResult answer{};
            // The low plays only serve to draw answers out of the first hand. Those answers,
            // together with its lead, become the turns that the other two hands must beat.
            if (logic.SearchOutCard(deal.cbHand[0], deal.cbCount[0], &list[0], &answer)) {
                turns.push_back(answer);
            }
        }
        for (const tagOutCardResult& turn : turns) {
            // A typed play re-types to itself from its normalized cards.
            CardResultArray again;
            const BYTE type = logic.GetCardType(turn.cbResultCard, turn.cbCardCount, &again);
            // A set of cards can have more than one reading, so the check runs only where the
            // first reading and the turn are both bombs or both ordinary plays.
            if (type != TYPE_INVALID && IsBombType(turn.cbCardType) == IsBombType(type)) {
                EXPECT_TRUE(logic.VerdictOutCard(turn.cbResultCard, turn.cbCardCount, nullptr, 0, 0,
                                                 nullptr));
            }
            for (int p = 1; p < 3; ++p) {
                tagOutCardResult answer{};
                if (logic.SearchOutCard(deal.cbHand[p], deal.cbCount[p], &turn, &answer)) {
                    ++nAnswers;
                    CheckAnswer(logic, deal.cbHand[p], deal.cbCount[p], turn, answer);
                }
            }
        }
    }
    // Finding no answer is legal for a single hand, so this lower bound makes sure the checks ran
    // on many answers and did not pass on an empty set.
    EXPECT_GT(nAnswers, 1000);
}

TEST_P(CardProperty, TypedPlaysRetypeToThemselves) {
    const bool bWild = GetParam();
    std::mt19937 rng(bWild ? 77 : 78);
    int nTyped = 0;
    for (int round = 0; round < 20000; ++round) {
        const Deal deal = MakeDeal(rng, bWild, 17);
        CLandLogic logic;
        logic.SetLaiZi(deal.cbWild);
        // A random part of the hand.
        BYTE play[MAX_CARD_COUNT];
        BYTE n = 0;
        // Bit i of the mask decides whether card i may be taken, so about half of the 17 cards are
        // open. They are taken in hand order until the size of 1 to 12 is reached, and the play
        // may end up shorter.
        const unsigned mask = rng();
        const int size = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < 17 && n < size; ++i) {
            if (mask & (1u << i)) play[n++] = deal.cbHand[0][i];
        }
        CardResultArray list;
        const BYTE type = logic.GetCardType(play, n, &list);
        // Many random parts are no play at all and are skipped, which is why so many rounds are
        // run.
        if (type == TYPE_INVALID) continue;
        ++nTyped;
        const tagOutCardResult typed = list[0];
        EXPECT_EQ(Sorted(play, n).size(), typed.cbCardCount);
        CardResultArray again;
        // The typed cards have wild cards written as what they stand for. Typing them again must
        // give the same type and the same text, so the normalized form has to be stable.
        EXPECT_EQ(logic.GetCardType(typed.cbResultCard, typed.cbCardCount, &again), type)
            << Text(play, n) << " -> " << Text(typed);
        EXPECT_EQ(Text(again[0]), Text(typed));
        std::vector<BYTE> originals(typed.cbCardCount);
        // Turning each substitute back into its wild card must give exactly the bytes that were
        // played, so typing may neither add, drop nor swap a card.
        logic.GetOriginalCard(typed.cbResultCard, typed.cbCardCount, originals.data());
        EXPECT_EQ(Sorted(originals.data(), originals.size()), Sorted(play, n));
        EXPECT_FALSE(logic.CompareCard(typed.cbResultCard, typed.cbCardCount, type,
                                       typed.cbResultCard, typed.cbCardCount, type));
        EXPECT_TRUE(
            logic.VerdictOutCard(typed.cbResultCard, typed.cbCardCount, nullptr, 0, 0, nullptr));
    }
    EXPECT_GT(nTyped, 1000);
}

TEST_P(CardProperty, SortAndRemoveKeepTheCards) {
    const bool bWild = GetParam();
    std::mt19937 rng(bWild ? 5 : 6);
    for (int round = 0; round < 2000; ++round) {
        const Deal deal = MakeDeal(rng, bWild, 20);
        CLandLogic logic;
        logic.SetLaiZi(deal.cbWild);
        for (BYTE mode : {SORT_BY_VALUE, SORT_BY_COUNT, SORT_BY_VALUE_WILD_FIRST}) {
            BYTE hand[MAX_CARD_COUNT];
            // Each mode starts from the dealt order, so no sort gets a list that an earlier mode
            // arranged.
            std::copy(deal.cbHand[0], deal.cbHand[0] + 20, hand);
            logic.SortCardList(hand, 20, mode);
            EXPECT_EQ(Sorted(hand, 20), Sorted(deal.cbHand[0], 20));
        }
        BYTE hand[MAX_CARD_COUNT];
        std::copy(deal.cbHand[0], deal.cbHand[0] + 20, hand);
        const BYTE k = static_cast<BYTE>(1 + rng() % 20);
        // The cards to remove are a shuffled cut of the hand, so their order does not follow the
        // order in which the hand holds them.
        std::vector<BYTE> out(deal.cbHand[0], deal.cbHand[0] + 20);
        std::shuffle(out.begin(), out.end(), rng);
        out.resize(k);
        ASSERT_EQ(logic.RemoveCard(out.data(), k, hand, 20), k);
        std::vector<BYTE> rest = Sorted(hand, 20 - k);
        std::vector<BYTE> expect = Sorted(deal.cbHand[0], 20);
        // One entry is erased for each removed card, which models the removal without using the
        // code under test. The rest must equal the first 20 - k slots of the hand.
        for (BYTE c : out) expect.erase(std::find(expect.begin(), expect.end(), c));
        EXPECT_EQ(rest, expect);
        // Cards from another hand are never removed.
        EXPECT_FALSE(logic.SafeRemoveCard(deal.cbHand[1], 3, hand, static_cast<BYTE>(20 - k)));
    }
}

TEST_P(CardProperty, SearchFindsAnAnswerWhenOneExists) {
    const bool bWild = GetParam();
    std::mt19937 rng(bWild ? 31 : 32);
    // Ten cards give 1023 sets that are not empty, few enough to try them all in each round.
    const BYTE kSmall = 10;
    int nMissed = 0;
    int nChecked = 0;
    for (int round = 0; round < 1500; ++round) {
        const Deal deal = MakeDeal(rng, bWild, 17);
        CLandLogic logic;
        logic.SetLaiZi(deal.cbWild);
        // The turn: a typed random part of the first hand.
        BYTE play[MAX_CARD_COUNT];
        BYTE n = 0;
        const unsigned mask = rng();
        // The limit is drawn afresh at each step, so a play can stop early at any size from 1 and
        // never grows past 8 cards.
        for (int i = 0; i < 17 && n < 1 + static_cast<int>(rng() % 8); ++i) {
            if (mask & (1u << i)) play[n++] = deal.cbHand[0][i];
        }
        CardResultArray list;
        if (logic.GetCardType(play, n, &list) == TYPE_INVALID) continue;
        const tagOutCardResult turn = list[0];
        const BYTE* hand = deal.cbHand[1];
        bool bExists = false;
        for (unsigned sub = 1; sub < (1u << kSmall) && !bExists; ++sub) {
            BYTE cards[MAX_CARD_COUNT];
            BYTE m = 0;
            for (int i = 0; i < kSmall; ++i) {
                if (sub & (1u << i)) cards[m++] = hand[i];
            }
            // An answer has as many cards as the turn, or is a bomb of four, or is the two jokers.
            // Sets of other sizes are skipped, so a rule allowing another size would need this
            // condition changed too.
            if (m != turn.cbCardCount && m != 4 && m != 2) continue;
            bExists = logic.VerdictOutCard(cards, m, turn.cbResultCard, turn.cbCardCount,
                                           turn.cbCardType, nullptr);
        }
        tagOutCardResult answer{};
        // The search sees the same ten cards as the loop above, otherwise the two results could
        // not be compared.
        const bool bFound = logic.SearchOutCard(hand, kSmall, &turn, &answer);
        ++nChecked;
        if (bFound) CheckAnswer(logic, hand, kSmall, turn, answer);
        if (bExists && !bFound) {
            ++nMissed;
            ADD_FAILURE() << "missed an answer to " << Text(turn) << " in " << Text(hand, kSmall)
                          << " (wild " << int(deal.cbWild) << ")";
        }
        // This is the other direction: an answer that the search returns must also have turned up
        // among the sets tried.
        EXPECT_FALSE(bFound && !bExists);
    }
    EXPECT_GT(nChecked, 300);
    EXPECT_EQ(nMissed, 0);
}

INSTANTIATE_TEST_SUITE_P(ClassicAndWild, CardProperty, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Wild" : "Classic"; });

// The least-play search gives the answers it always gave: whole seeded hands
// played by least plays, classic and wild, with every hand's answer to every
// turn and a random part of the mover's hand asked too, folded into one digest.
// A deliberate change of the rules' answers changes the digest; speed must not.
TEST(CardSearchDigest, AnswersOfSeededHandsAreUnchanged) {
    Digest digest;
    std::mt19937 rng(12345);
    std::vector<BYTE> deck(CLandLogic::m_cbCardData, CLandLogic::m_cbCardData + FULL_CARD_COUNT);
    long situations = 0;
    for (int d = 0; d < 1000; ++d) {
        // The deck is not put back in order between deals, so each deal depends on all earlier
        // ones. The order of draws from the generator is part of the expected digest, and one
        // extra draw would change it.
        std::shuffle(deck.begin(), deck.end(), rng);
        CLandLogic logic;
        logic.SetLaiZi(d % 2 ? CLandLogic::m_cbCardData[rng() % NORMAL_CARD_COUNT] : 0);
        BYTE hands[3][MAX_CARD_COUNT];
        BYTE counts[3];
        DealHands(deck, hands, counts);
        // The found flag goes into the digest before the result, and the whole result is mixed in
        // even when nothing was found. Reordering the questions changes the digest although no
        // answer has changed.
        const auto ask = [&](const BYTE* hand, const BYTE n, const tagOutCardResult* pTurn) {
            tagOutCardResult r;
            const bool found = logic.SearchOutCard(hand, n, pTurn, &r);
            digest.Mix(&found, 1);
            digest.Mix(&r, sizeof r);
            ++situations;
        };
        PlayByLeastPlays(logic, hands, counts, [&](const tagOutCardResult* pTurn, const int chair) {
            for (int p = 0; p < 3; ++p) ask(hands[p], counts[p], pTurn);
            BYTE part[MAX_CARD_COUNT];
            // RandomPart fills the buffer and returns its count before ask runs. It makes the
            // fourth question of each turn, after the three full hands.
            ask(part, RandomPart(rng, hands[chair], counts[chair], part), pTurn);
        });
    }
    // With four questions a turn, 165408 stands for 41352 turns. A different count means the hands
    // were played out differently, while a different digest alone points to the answers.
    EXPECT_EQ(situations, 165408);
    EXPECT_EQ(digest.value, 0x3c86a68e417779d6ull);
}
