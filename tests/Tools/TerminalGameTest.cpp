// The terminal game as a player meets it: zevad-sim --play answered prompt by prompt, one
// refused play explained, the hand played out with hints, its history checked afterwards.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace {

// The size is compared first because the subtraction is unsigned and would wrap round for a text
// shorter than the ending.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Two natural cards of different ranks from the last "your hand:" line: never a play.
std::string TwoCardsThatAreNoPlay(const std::string& screen) {
    const size_t at = screen.rfind("your hand: ");
    if (at == std::string::npos) return "";
    // 11 is the length of "your hand: ". If no newline follows, the count comes out larger than
    // the text and substr takes everything to the end.
    std::string hand = screen.substr(at + 11, screen.find('\n', at) - at - 11);
    const size_t wildEnd = hand.find("] ");
    // A group in brackets at the front is dropped with its closing bracket and blank, leaving the
    // cards after it.
    if (wildEnd != std::string::npos) hand = hand.substr(wildEnd + 2);
    std::istringstream words(hand);
    std::vector<std::string> cards;
    for (std::string card; words >> card;) {
        if (card != "SJ" && card != "BJ") cards.push_back(card);
    }
    // The rank is what remains without the last three bytes, the length of a suit symbol in UTF-8.
    // A card of five bytes therefore keeps a rank of two characters, such as 10.
    const auto rank = [](const std::string& card) { return card.substr(0, card.size() - 3); };
    // Comparing with the first card is enough: if two ranks in the hand differ, at least one
    // differs from the first. With fewer than two cards, or one rank throughout, the result is
    // empty and the caller's assertion stops the test.
    for (size_t i = 1; i < cards.size(); ++i) {
        if (rank(cards[i]) != rank(cards[0])) return cards[0] + " " + cards[i];
    }
    return "";
}

}  // namespace

TEST(TerminalGame, APlayerPlaysAHandWithHintsAndARefusedPlayExplained) {
    // The process id keeps test runs going on side by side from sharing one history file.
    const std::string history = std::string(ZEVAD_BINARY_DIR) + "/tests/terminal-game-" +
                                std::to_string(getpid()) + ".jsonl";
    std::remove(history.c_str());
    ProgramSession game("zevad-sim",
                        {"--play", "--hands", "1", "--seed", "5", "--transcript", history});
    const std::vector<std::string> prompts = {"(y/n, q quits) ", "q quit): ", "q to quit: "};
    bool bRefusalTried = false;
    std::string refusal;
    // The step limit ends the loop even if the game keeps prompting without finishing the hand.
    for (int step = 0; step < 400 && !game.Closed(); ++step) {
        const std::string screen = game.ReadUntilPrompt(prompts);
        if (EndsWith(screen, "(y/n, q quits) ")) {
            game.Send("n");
        } else if (EndsWith(screen, "q quit): ")) {
            if (!bRefusalTried) {
                bRefusalTried = true;
                const std::string cards = TwoCardsThatAreNoPlay(screen);
                ASSERT_FALSE(cards.empty()) << screen;
                game.Send(cards);
                // The refused cards must lead back to the same kind of prompt, so the player still
                // has the turn and the hint below can be asked for.
                refusal = game.ReadUntilPrompt(prompts);
                ASSERT_TRUE(EndsWith(refusal, "q quit): ")) << refusal;
            }
            game.Send("h");
            const std::string hint = game.ReadUntilPrompt(prompts);
            // The hint decides the answer: "p" when it says nothing in the hand beats the play,
            // otherwise an empty line.
            game.Send(hint.find("nothing in your hand beats it") != std::string::npos ? "p" : "");
        } else if (EndsWith(screen, "q to quit: ")) {
            game.Send("q");
        }
    }
    // Wait closes the program's input, reads the remaining output into All() and collects the exit
    // code. It has to come before the searches below and before the history file is checked.
    EXPECT_EQ(game.Wait(), 0) << game.All();
    EXPECT_NE(refusal.find("  refused: "), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("is not a valid play"), std::string::npos) << refusal;
    const std::string& all = game.All();
    for (const char* seen : {"your hand: ", "bottom cards: ", "  left robot ", "  right robot ",
                             "multiple ", "  hint: ", "result: the ", "you played 1 hand"}) {
        EXPECT_NE(all.find(seen), std::string::npos) << seen << "\n" << all;
    }
    const ProgramRun check = RunProgram("zevad-replay", "--check " + history);
    EXPECT_EQ(check.code, 0) << check.out;
    EXPECT_NE(check.out.find("1 hand checked, 0 broken"), std::string::npos) << check.out;
    std::remove(history.c_str());
}

TEST(TerminalGame, EndOfInputQuits) {
    // RunProgram takes standard input from /dev/null, so the first prompt meets the end of input
    // at once. That must count as quitting with exit code 0, not as an error.
    const ProgramRun run = RunProgram("zevad-sim", "--play --seed 2");
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("you played 0 hands"), std::string::npos) << run.out;
}
