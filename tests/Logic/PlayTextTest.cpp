// Plays in words: why a refused play is refused, what a play is.

#include "CardTestUtil.h"
#include "Logic/PlayText.h"

TEST(PlayText, WhyRefusedNamesTheRule) {
    struct Case {
        const char* wild;
        const char* cards;
        const char* turn;  // "" for a lead
        const char* why;   // "" when the play is legal
    };
    // With 9 wild the rows spell out the order of bombs: soft 5 5 5 9 loses to a natural four, a
    // natural four loses to 9 9 9 9, and only the rocket beats that. Without a wild card, 9 9
    // beats no bomb at all, whatever its rank.
    const Case cases[] = {
        {"", "3 3", "", ""},
        {"", "3 5", "", "3♦ 5♦ is not a valid play: no card type fits 2 cards like these"},
        {"", "J Q K A 2", "", "(a line may not hold a 2 or a joker)"},
        {"", "3 4 5", "", "(a single line needs five ranks or more)"},
        {"", "5 5", "6 6", "a pair of 5s is not higher than a pair of 6s"},
        {"", "7 7", "6 6", ""},
        {"", "7 7 7", "6 6", "3 cards do not answer a pair of 6s: an answer has 2 cards"},
        {"", "8 8 9 9 10 10", "3 4 5 6 7 8",
         "a double line does not answer a single line: an answer has the same type"},
        {"", "A K Q J 10 9", "K Q J 10 9", "6 cards do not answer a single line from 9 to K"},
        {"", "9 9", "5 5 5 5", "only a higher bomb or the rocket beats a hard bomb of 5s"},
        {"9", "5 5 5 9", "6 6 6 6", "a soft bomb does not beat a hard bomb"},
        {"9", "3 3 3 3", "6 6 6 6", "a hard bomb of 3s is not higher than a hard bomb of 6s"},
        {"9", "K K K K", "9 9 9 9", "only the rocket beats the wild bomb"},
        {"", "2 2 2 2", "SJ BJ", "nothing beats the rocket"},
        {"9", "9 9 9 9", "3 3 3 3", ""},
    };
    for (const Case& c : cases) {
        CLandLogic logic;
        logic.SetLaiZi(WildOf(c.wild));
        const std::vector<BYTE> cards = Cards(c.cards);
        // An empty turn becomes a zeroed result, so WhyRefused gets a count of 0 and no cards,
        // which means a lead.
        const tagOutCardResult turn = *c.turn ? Turn(logic, c.turn) : tagOutCardResult{};
        const std::string why =
            cardtext::WhyRefused(logic, cards.data(), Count(cards), turn.cbResultCard,
                                 turn.cbCardCount, turn.cbCardType);
        // An empty reason has to be compared exactly: find("") succeeds at position 0 of any text
        // and would let a refusal pass as legal.
        if (*c.why == '\0') {
            EXPECT_EQ(why, "") << c.cards << " on " << c.turn;
        } else {
            // A partial match lets a row give just the phrase that matters, such as the bracketed
            // hint.
            EXPECT_NE(why.find(c.why), std::string::npos)
                << c.cards << " on " << c.turn << ": " << why;
        }
    }
}

TEST(PlayText, DescribePlayReadsTheMainGroup) {
    struct Case {
        const char* wild;
        const char* cards;
        const char* text;
    };
    // Two 7s as wild cards complete 5 5 to four, hence the soft bomb. In 3 3 3 4 4 4 7 8 the range
    // covers the threes only; the 7 and 8 appear just as "with one".
    const Case cases[] = {
        {"", "5", "a single 5"},
        {"", "Q Q", "a pair of Qs"},
        {"", "3 3 3 4 4 4 7 8", "a three line with one from 3 to 4"},
        {"", "9 10 J Q K", "a single line from 9 to K"},
        {"", "8 8 8 8 3 4", "four 8s with two singles"},
        {"7", "5 5 7 7", "a soft bomb of 5s"},
        {"", "SJ BJ", "the rocket"},
    };
    for (const Case& c : cases) {
        CLandLogic logic;
        logic.SetLaiZi(WildOf(c.wild));
        // Turn reads the cards with this logic, so the wild card must be set before it.
        EXPECT_EQ(cardtext::DescribePlay(Turn(logic, c.cards)), c.text) << c.cards;
    }
}
