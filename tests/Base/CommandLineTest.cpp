/*
 * Feeds argument lists to a small sample tool and checks the outcome, the values stored and the
 * text printed. The Parse helper declares the tool's options, binds them to the fields of a Parsed
 * and captures both output streams, so each test only compares the returned struct. Bad input must
 * be refused on the error stream, while help and version answer on standard output.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Base/CommandLine.h"

namespace {

// The initial values double as the defaults: an option that is not given leaves its field as it is
// here.
struct Parsed {
    base::CommandLine::Outcome outcome;
    std::string out;
    std::string err;
    int64_t hands = 7;
    uint16_t port = 0;
    double scale = 1;
    std::string policy = "trustee";
    bool json = false;
    std::vector<std::string> words;
};

// Takes the list by value because the program name is inserted in front, as argv[0].
Parsed Parse(std::vector<const char*> args) {
    Parsed p{};
    base::CommandLine line("tool", "[OPTIONS] [CARDS...]", "does things.");
    // The options keep references to the fields of p, so p is declared before line and outlives
    // it.
    line.Integer("--hands", "N", "hands", 1, 1000, p.hands)
        .Integer("--port", "P", "port", 0, 65535, p.port)
        .Number("--time-scale", "X", "faster", 0, 1000, p.scale)
        .Choice("--policy", "P", "who plays", {"trustee", "robot", "least"}, p.policy)
        .Flag("--json", "json", p.json)
        .Words("cards", 2, p.words)
        .ExitCodes({{0, "fine"}, {2, "bad arguments"}});
    args.insert(args.begin(), "tool");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The array has no null pointer after its last entry, unlike the one main receives, so the
    // parser must go by the count.
    p.outcome = line.Parse(static_cast<int>(args.size()), args.data());
    p.out = testing::internal::GetCapturedStdout();
    p.err = testing::internal::GetCapturedStderr();
    return p;
}

using Outcome = base::CommandLine::Outcome;

}  // namespace

TEST(CommandLine, RefusesBadValuesNamingOptionAndValue) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // The 20-digit value overflows 64 bits, and 65536 is one past what the 16-bit port holds; both
    // must be refused rather than wrapped. The scale's lower bound of 0 is itself excluded. Three
    // cards exceed the limit of two, and the message names the third.
    const Case cases[] = {
        {{"--hands", "-5"}, "tool: --hands \"-5\" is not a whole number from 1 to 1000\n"},
        {{"--hands", "abc"}, "--hands \"abc\" is not a whole number"},
        {{"--hands", "12x"}, "--hands \"12x\""},
        {{"--hands", ""}, "--hands \"\""},
        {{"--hands", "99999999999999999999"}, "is not a whole number"},
        {{"--port", "65536"}, "--port \"65536\" is not a whole number from 0 to 65535"},
        {{"--time-scale", "0"}, "--time-scale \"0\" is not a number above 0"},
        {{"--time-scale", "nan"}, "--time-scale \"nan\""},
        {{"--policy", "human"}, "--policy \"human\" is not one of trustee, robot or least"},
        {{"--hands"}, "--hands needs a value (N)"},
        {{"--json=1"}, "--json takes no value"},
        {{"--frob"}, "unknown option --frob"},
        {{"-x"}, "unknown option -x"},
        {{"3", "4", "5"}, "too many cards at \"5\""},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.args);
        EXPECT_EQ(p.outcome, Outcome::Refused) << c.message;
        EXPECT_NE(p.err.find(c.message), std::string::npos) << p.err;
        EXPECT_NE(p.err.find("try 'tool --help'"), std::string::npos) << p.err;
        EXPECT_TRUE(p.out.empty());
    }
}

TEST(CommandLine, TakesGoodValuesInBothForms) {
    // After "--" nothing is read as an option, so "-4" becomes the second card.
    const Parsed p = Parse({"--hands=12", "--port", "0", "--policy", "robot", "--time-scale", "2.5",
                            "--json", "3", "--", "-4"});
    ASSERT_EQ(p.outcome, Outcome::Run) << p.err;
    EXPECT_EQ(p.hands, 12);
    EXPECT_EQ(p.port, 0);
    EXPECT_EQ(p.policy, "robot");
    EXPECT_DOUBLE_EQ(p.scale, 2.5);
    EXPECT_TRUE(p.json);
    EXPECT_EQ(p.words, (std::vector<std::string>{"3", "-4"}));
}

TEST(CommandLine, HelpAndVersionAnswerAndStop) {
    for (const char* flag : {"-h", "--help"}) {
        // The unknown --frob after the help flag must not turn the outcome into a refusal.
        const Parsed p = Parse({"--hands", "3", flag, "--frob"});
        EXPECT_EQ(p.outcome, Outcome::Done);
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        EXPECT_EQ(p.out.rfind("usage: tool [OPTIONS] [CARDS...]\ndoes things.\n", 0), 0u) << p.out;
        EXPECT_NE(p.out.find("  --hands N"), std::string::npos) << p.out;
        EXPECT_NE(p.out.find("  -h, --help"), std::string::npos) << p.out;
        EXPECT_NE(p.out.find("exit status:\n  0  fine\n  2  bad arguments\n"), std::string::npos)
            << p.out;
    }
    const Parsed v = Parse({"--version"});
    EXPECT_EQ(v.outcome, Outcome::Done);
    EXPECT_EQ(v.out, std::string("tool ") + base::CommandLine::Version() + "\n");
}
