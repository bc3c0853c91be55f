// The zevad-cards tool, run as a program, and the card text it reads.

#include <cstdio>
#include <string>

#include "CardTestUtil.h"

namespace {

// Runs the zevad-cards program through a shell and checks its exit code and parts of its output,
// then tests the card text functions directly. Tool gathers what a run printed and how it ended
// into a ToolRun, and the command and seed tests look at nothing else. The text test starts no
// process and compares parsed bytes and printed text with fixed values.
struct ToolRun {
    int code;
    std::string out;
};

// The arguments reach the shell as written, so a card list with spaces must be quoted to stay one
// argument. Stderr is merged into stdout because popen reads only stdout, and messages on either
// stream have to be found.
ToolRun Tool(const std::string& args) {
    const std::string command =
        std::string(ZEVAD_BINARY_DIR) + "/apps/zevad-cards " + args + " 2>&1";
    // The code stays -1 if the pipe cannot be opened.
    ToolRun run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buf[512];
    while (std::fgets(buf, sizeof(buf), pipe) != nullptr) run.out += buf;
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code; an abnormal end becomes -1, which no row
    // expects.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

TEST(CardTool, Commands) {
    struct Case {
        const char* args;
        int code;
        const char* expect;  // a part of the output
    };
    // The rows expect 0 for a yes or a result, 1 for a no, such as an invalid play or a turn that
    // nothing beats, and 2 for arguments that cannot be used. 3 3 4 4 5 5 has 7 legal plays: three
    // singles, three pairs and the double line.
    const Case cases[] = {
        {"", 0, "bottom : "},
        {"--help", 0, "usage: zevad-cards"},
        {"--version", 0, "zevad-cards "},
        {"type 3 3 3 4", 0, "three with one: 3♥ 3♣ 3♦ 4♦ (three 3s with one)"},
        {"type \"5 5 9\" --wild 9", 0, "three: 9♦ as 5, 5♣, 5♦"},
        {"type 3 5", 1, "invalid: 3♦ 5♦ is not a valid play"},
        {"type 10 J Q K A 2", 1, "a line may not hold a 2 or a joker"},
        {"beats \"8 8 8 9\" --turn \"3 3 3 4\"", 0, "yes: three with one: 8♥ 8♣ 8♦ 9♦"},
        {"beats \"5 5\" --turn \"6 6\"", 1, "no: a pair of 5s is not higher than a pair of 6s"},
        {"beats \"5 5 5 9\" --turn \"6 6 6 6\" --wild 9", 1,
         "no: a soft bomb does not beat a hard bomb"},
        {"beats \"5 5 6 6\" --turn \"3 3 3 4\"", 1, "no: 5♦ 5♣ 6♦ 6♣ is not a valid play"},
        {"hint \"K 7 7 A A A 5 6\" --turn \"Q Q Q K K K 3 4\" --wild 7", 0,
         "hint: select A♥ A♣ A♦ 7♣ 7♦ K♦ 6♦ 5♦"},
        {"hint 0x03 0x13 --hex", 0, "least play pair: 0x13 0x03"},
        {"plays \"3 3 4 4 5 5\"", 0, "7 legal plays"},
        {"plays \"3 3 4 4 5 5\"", 0, "double line: 5♣ 5♦ 4♣ 4♦ 3♣ 3♦"},
        {"plays \"5 5 9 K\" --turn \"3 3\" --wild 9", 0, "pair: 9♦ as K, K♦"},
        {"plays \"5 6\" --turn \"SJ BJ\"", 1, "pass: nothing in the hand beats it"},
        {"plays \"5 5*h\"", 2, "without '*'"},
        {"deal --seed 9", 0, "chair 2: "},
        {"deal --seed 9 --wild random", 0, "wild rank"},
        {"type 3 X", 2, "not a card: X"},
        {"type 0x4D", 2, "not a card: 0x4D"},
        {"type \"3 3 3 3 3\"", 2, "more than four cards of 3"},
        {"beats 3", 2, "beats needs --turn"},
        {"beats 3 --turn \"3 4\"", 2, "--turn \"3 4\" is not a valid play"},
        {"type 3 --wild SJ", 2, "never a joker"},
        {"frob", 2, "unknown command frob"},
        {"--seed x deal", 2, "--seed \"x\" is not a whole number"},
        {"--hands 3", 2, "unknown option --hands"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.args);
        EXPECT_EQ(run.code, c.code) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.expect), std::string::npos) << c.args << "\n" << run.out;
    }
}

TEST(CardTool, DealIsSeeded) {
    // The two runs are separate processes, so equal output has to come from the seed.
    EXPECT_EQ(Tool("deal --seed 4").out, Tool("deal --seed 4").out);
    EXPECT_NE(Tool("deal --seed 4").out, Tool("deal --seed 5").out);
}

TEST(CardText, ParseAndFormat) {
    std::vector<BYTE> cards;
    std::string error;
    // Cards without a suit take the next free one, so 3 3 becomes 0x03 and 0x13. A*s becomes 0xB1:
    // substitute bit 0x80, suit 0x30, rank 1.
    ASSERT_TRUE(cardtext::ParseCards("3 3 10h A*s SJ 0x4F K♠", cards, error)) << error;
    const std::vector<BYTE> expect = {0x03, 0x13, 0x2A, 0xB1, 0x4E, 0x4F, 0x3D};
    EXPECT_EQ(cards, expect);
    EXPECT_EQ(cardtext::FormatCards(cards.data(), cards.size(), true), "3d 3c 10h A*s SJ BJ Ks");
    EXPECT_EQ(cardtext::ShowCards(cards.data(), cards.size()), "3♦ 3♣ 10♥ A*♠ SJ BJ K♠");
    // With the wild rank known, a substitute is the card held and the rank it stands for.
    EXPECT_EQ(cardtext::ShowCards(cards.data(), 4, 0x0B), "3♦, 3♣, 10♥, J♠ as A");
    EXPECT_EQ(cardtext::FormatHex(cards.data(), 2), "0x03 0x13");
    // Refused input includes a card given twice (3h 3h), a substitute without a suit (A*) and a
    // doubled suit sign (3♠♠).
    const char* bad[] = {"3h 3h", "A*", "11", "3x", "SJ SJ", "0x00", "0x123", "3♠♠"};
    for (const char* text : bad) EXPECT_FALSE(cardtext::ParseCards(text, cards, error)) << text;
    std::string many;
    for (int i = 0; i < 21; ++i) many += "SJ ";
    EXPECT_FALSE(cardtext::ParseCards(many, cards, error));
}
