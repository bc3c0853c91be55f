// Hand histories: the line format read back, and the hand account that replays and checks a
// real history from zevad-sim, catching each kind of fault planted in it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Network/RoomCommands.h"
#include "ProgramRun.h"
#include "Server/History/CGameRecordReader.h"
#include "Server/History/CHandAccount.h"
#include "Server/History/CHandTranscript.h"

namespace {

// A line that cannot be read fails the test but does not stop the reading, so one run reports
// every bad line. A file that cannot be opened gives an empty list without a failure, which the
// tests notice through their hand count or an edit that finds nothing to change.
std::vector<tagTranscriptEntry> ReadHistory(const std::string& path) {
    std::vector<tagTranscriptEntry> entries;
    std::ifstream in(path);
    std::string line, error;
    while (std::getline(in, line)) {
        tagTranscriptEntry entry;
        EXPECT_TRUE(CHandTranscript::ReadLine(line, entry, error)) << error << "\n" << line;
        entries.push_back(entry);
    }
    return entries;
}

// The problems the account finds in the entries, all hands together.
std::vector<std::string> Check(const std::vector<tagTranscriptEntry>& entries, uint64_t& hands) {
    CHandAccount account;
    std::vector<std::string> problems;
    uint64_t qwBroken = 0;
    for (const tagTranscriptEntry& e : entries) {
        // Tells the account whose view the record is. Entries with no chair, such as a logon,
        // carry a number above 2 and are skipped.
        if (e.wChair < 3) account.SetPlayerChair(e.wChair);
        tagGameRecord record;
        // Entries the reader cannot decode as game records are passed over and are not counted as
        // problems.
        if (!CGameRecordReader::Decode(e.bFromServer, e.wMain, e.wSub, e.bytes.data(),
                                       static_cast<uint16_t>(e.bytes.size()), record))
            continue;
        account.OnRecord(record);
        // The problem list is copied at the moment the count of broken hands changes, so that the
        // findings of one hand are added once and not again with each later record.
        if (account.BrokenHands() != qwBroken) {
            qwBroken = account.BrokenHands();
            problems.insert(problems.end(), account.Problems().begin(), account.Problems().end());
        }
    }
    hands = account.HandsEnded();
    return problems;
}

// Rewrites the first record of a kind that the test picks.
template <typename T>
bool Change(std::vector<tagTranscriptEntry>& entries, const uint16_t wSub,
            const std::function<bool(T&, size_t index)>& change) {
    // The picker sees the matching server records in order until it accepts one. It works on a
    // copy, so a record it refuses stays as it was.
    for (size_t i = 0; i < entries.size(); ++i) {
        tagTranscriptEntry& e = entries[i];
        if (!e.bFromServer || e.wMain != MAIN_GAME || e.wSub != wSub) continue;
        T record{};
        // A record on the wire can be shorter than its struct, as a play carries just the cards it
        // has. Copying the smaller size keeps both copies inside their buffers, and the fields
        // beyond the received bytes read as zero.
        std::memcpy(&record, e.bytes.data(), std::min(e.bytes.size(), sizeof(T)));
        if (!change(record, i)) continue;
        std::memcpy(e.bytes.data(), &record, std::min(e.bytes.size(), sizeof(T)));
        return true;
    }
    // Nothing was changed. The caller must treat this as a failure, or a fault that was never
    // planted would be tested.
    return false;
}

// The tests of this fixture share one history, made once before the first of them by running the
// simulator. They read it and edit their own copies in memory, so they can run in any order.
class HandHistory : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Each test program its own file: CTest runs the tests side by side.
        s_path = std::string(ZEVAD_BINARY_DIR) + "/tests/hand-history-" + std::to_string(getpid()) +
                 ".jsonl";
        // The fixed seed makes the run repeatable, and six hands give the edits below enough
        // records to choose from.
        const ProgramRun run =
            RunProgram("zevad-sim", "--hands 6 --seed 9 --policy robot --transcript " + s_path);
        ASSERT_EQ(run.code, 0) << run.out;
    }
    static void TearDownTestSuite() { std::remove(s_path.c_str()); }
    static std::string s_path;
};
std::string HandHistory::s_path;

}  // namespace

TEST_F(HandHistory, ARealHistoryChecksOut) {
    const std::vector<tagTranscriptEntry> entries = ReadHistory(s_path);
    uint64_t hands = 0;
    // An empty list alone would also come from an empty file, so the number of hands is checked as
    // well.
    EXPECT_EQ(Check(entries, hands), std::vector<std::string>{});
    EXPECT_EQ(hands, 6u);
    const ProgramRun replay = RunProgram("zevad-replay", s_path + " --hand 2");
    EXPECT_EQ(replay.code, 0) << replay.out;
    // rfind with position 0 is a test for how the text starts: the output must open with hand 2,
    // contain its result and not go on to hand 3.
    EXPECT_EQ(replay.out.rfind("== hand 2 (line ", 0), 0u) << replay.out;
    EXPECT_NE(replay.out.find("\nresult: the "), std::string::npos) << replay.out;
    EXPECT_EQ(replay.out.find("== hand 3"), std::string::npos) << replay.out;
}

// Each case plants one fault in a fresh copy of a correct history and names a piece of the message
// the account must give. The edit returns false if the history has no fitting record, and the test
// then fails instead of passing for nothing.
TEST_F(HandHistory, PlantedFaultsAreCaught) {
    using Edit = std::function<bool(std::vector<tagTranscriptEntry>&)>;
    struct Case {
        const char* name;
        Edit edit;
        const char* problem;
    };
    const Case cases[] = {
        {"a play made twice",
         [](auto& entries) {
             for (size_t i = 0; i < entries.size(); ++i) {
                 if (entries[i].bFromServer && entries[i].wMain == MAIN_GAME &&
                     entries[i].wSub == SUB_S_OUT_CARD) {
                     // The copy goes directly before the original, so the same chair plays twice
                     // running. The loop has to end here: going on would meet the shifted original
                     // and copy it again.
                     entries.insert(entries.begin() + static_cast<long>(i), entries[i]);
                     return true;
                 }
             }
             return false;
         },
         "played out of turn"},
        {"an answer lowered below the turn",
         [](auto& entries) {
             // Lives outside the picker because it carries the type of the last play from one call
             // to the next.
             bool bTurnIsSingle = false;
             return Change<CMD_S_OutCard>(
                 entries, SUB_S_OUT_CARD, [&](CMD_S_OutCard& play, size_t) {
                     const bool bAnswer = bTurnIsSingle && play.cbCardType == TYPE_SINGLE;
                     bTurnIsSingle = play.cbCardType == TYPE_SINGLE;
                     if (!bAnswer) return false;
                     play.cbCardData[0] = 0x03;  // the lowest single there is
                     return true;
                 });
         },
         "does not beat a single"},
        {"a play of the wrong type",
         [](auto& entries) {
             // The cards stay as they are: one card now claims to be a pair, which the account can
             // see from the record itself.
             return Change<CMD_S_OutCard>(entries, SUB_S_OUT_CARD, [](CMD_S_OutCard& play, size_t) {
                 if (play.cbCardType != TYPE_SINGLE) return false;
                 play.cbCardType = TYPE_PAIR;
                 return true;
             });
         },
         "is not a pair"},
        {"a card kept that was played",
         [](auto& entries) {
             return Change<CMD_S_GameEnd>(entries, SUB_S_GAME_END, [](CMD_S_GameEnd& end, size_t) {
                 // The winner's count is 0 and is skipped. For the first chair with cards left,
                 // say 5, the record then claims 6, which no longer agrees with the cards seen
                 // played.
                 for (uint16_t c = 0; c < 3; ++c) {
                     if (end.cbCardCount[c] > 0) {
                         ++end.cbCardCount[c];
                         return true;
                     }
                 }
                 return false;
             });
         },
         "by the end record"},
        {"a total multiple off by one",
         [](auto& entries) {
             return Change<CMD_S_GameEnd>(entries, SUB_S_GAME_END, [](CMD_S_GameEnd& end, size_t) {
                 // Just one chair is touched, so its multiple no longer agrees with the one the
                 // account works out from the hand.
                 end.lTotalMultiple[1] += 1;
                 return true;
             });
         },
         "total multiple is"},
        {"coins moved between winners and losers",
         [](auto& entries) {
             return Change<CMD_S_GameEnd>(entries, SUB_S_GAME_END, [](CMD_S_GameEnd& end, size_t) {
                 // One coin up and one down keeps the sum at zero, so a check of the sum alone
                 // would miss this. It takes a check of each player's own amount.
                 end.lRawScore[0] += 1;
                 end.lRawScore[1] -= 1;
                 return true;
             });
         },
         "raw score is"},
        {"scores that do not sum to zero",
         [](auto& entries) {
             return Change<CMD_S_GameEnd>(entries, SUB_S_GAME_END, [](CMD_S_GameEnd& end, size_t) {
                 // Moves one score by one towards zero, a win of 8 to 7 or a loss of -4 to -3, so
                 // the three no longer cancel out.
                 end.lGameScore[2] += end.lGameScore[2] > 0 ? -1 : 1;
                 return true;
             });
         },
         "the scores sum to"},
        {"a spring flag where there was none",
         [](auto& entries) {
             return Change<CMD_S_GameEnd>(entries, SUB_S_GAME_END, [](CMD_S_GameEnd& end, size_t) {
                 // Needs a hand in which chair 0 has no spring flag. Setting a flag that is
                 // already there would change nothing.
                 if ((end.cbResultFlag[0] & GAME_RESULT_SPRING) != 0) return false;
                 end.cbResultFlag[0] |= GAME_RESULT_SPRING;
                 return true;
             });
         },
         "spring flag"},
        {"a pass on a lead",
         [](auto& entries) {
             return Change<CMD_S_PassCard>(
                 entries, SUB_S_PASS_CARD, [](CMD_S_PassCard& pass, size_t) {
                     // Passes that leave the turn open are skipped, because the fault needs the
                     // one that closes it.
                     if (pass.cbNewTurn == 0) return false;
                     pass.cbNewTurn = 0;  // the turn stays: the next chair "passes" on its own play
                     return true;
                 });
         },
         "everyone passed but the turn was not cleared"},
    };
    for (const Case& c : cases) {
        // Read again for every case, so that faults do not add up from one case to the next.
        std::vector<tagTranscriptEntry> entries = ReadHistory(s_path);
        ASSERT_TRUE(c.edit(entries)) << c.name << ": nothing to change in the history";
        uint64_t hands = 0;
        const std::vector<std::string> problems = Check(entries, hands);
        bool bFound = false;
        // One matching message is enough. A planted fault may upset later checks too, and those
        // extra findings are allowed.
        for (const std::string& problem : problems)
            bFound = bFound || problem.find(c.problem) != std::string::npos;
        EXPECT_TRUE(bFound) << c.name << ": wanted \"" << c.problem << "\", found:\n"
                            << testing::PrintToString(problems);
    }
}

// Runs the real server and one simulator against it, then has the replay program check the history
// the server wrote. The programs meet through the port number and the folder.
TEST(RoomServerHistory, EachConnectionsHandsAreWrittenAndCheckOut) {
    const std::string dir =
        std::string(ZEVAD_BINARY_DIR) + "/tests/room-histories-" + std::to_string(getpid());
    // A folder left by an earlier process with the same number would spoil the count of files
    // below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Port 0 lets the system choose a free port, so tests running side by side do not collide. The
    // time limit ends a server that the test fails to stop.
    ProgramSession server("zevad-room-server", {"--port", "0", "--time-scale", "50",
                                                "--max-seconds", "120", "--transcript-dir", dir});
    const std::string first = server.ReadUntilPrompt({"\n"});
    const size_t colon = first.rfind(':');
    ASSERT_EQ(first.rfind("listening on 127.0.0.1:", 0), 0u) << first;
    // Cuts the port from between the last colon and the line's end: with the colon at 22 and a
    // length of 28, 28 - 22 - 2 = 4 characters are taken, leaving out the newline.
    const std::string port = first.substr(colon + 1, first.size() - colon - 2);
    const ProgramRun sim = RunProgram("zevad-sim", "--server 127.0.0.1:" + port + " --hands 1");
    EXPECT_EQ(sim.code, 0) << sim.out;
    // The server is stopped and waited for before the folder is read, so the history is no longer
    // being written when it is checked.
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0) << server.All();
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files.push_back(entry.path().string());
    // One simulator makes one connection, and a connection gets one file.
    ASSERT_EQ(files.size(), 1u) << server.All();
    const ProgramRun check = RunProgram("zevad-replay", "--check " + files[0]);
    EXPECT_EQ(check.code, 0) << check.out;
    EXPECT_NE(check.out.find("1 hand checked, 0 broken"), std::string::npos) << check.out;
    std::filesystem::remove_all(dir);
}

TEST(HandHistoryLine, ReadsBackWhatItWritesAndKeepsNoPassword) {
    CMD_GR_LogonByUserID logon{};
    logon.dwUserID = 7;
    std::strcpy(logon.szPassword, "0123456789abcdef0123456789abcdef");
    // 0xFFFF stands for no chair, since a logon comes before any seat is taken.
    std::string line = CHandTranscript::FormatLine(1'700'000'000'123, false, 0xFFFF, MAIN_LOGON,
                                                   SUB_GR_LOGON_USERID, &logon, sizeof(logon), 0);
    EXPECT_EQ(line.find("0123456789abcdef"), std::string::npos) << line;
    // The line also carries the record as hex, so the password must be missing there too. These
    // digits are the bytes of the characters 0 to 9.
    EXPECT_EQ(line.find("30313233343536373839"), std::string::npos) << "password bytes: " << line;
    EXPECT_NE(line.find("\"redacted\":true"), std::string::npos) << line;
    tagTranscriptEntry entry;
    std::string error;
    ASSERT_TRUE(CHandTranscript::ReadLine(line, entry, error)) << error;
    EXPECT_FALSE(entry.bFromServer);
    EXPECT_EQ(entry.strTime, "2023-11-14T22:13:20.123Z");
    // The record keeps its full length, with the password zeroed and not cut out, so it can still
    // be copied into its struct and the user number read from its place.
    ASSERT_EQ(entry.bytes.size(), sizeof(logon));
    CMD_GR_LogonByUserID back{};
    std::memcpy(&back, entry.bytes.data(), sizeof(back));
    const uint32_t dwUserID = back.dwUserID;  // (packed: copied before it is compared)
    EXPECT_EQ(dwUserID, 7u);
    EXPECT_EQ(back.szPassword[0], '\0');

    // A play with a wild card: its fields as a player reads them.
    CMD_S_OutCard play{};
    play.cbCardType = TYPE_PAIR;
    play.wOutCardUser = 2;
    play.wNextUser = 0;
    const uint8_t cards[] = {0xB5, 0x05};  // a J of spades as a 5, and the 5 of diamonds
    // The size covers the two cards in use and not the whole array, and the length read back at
    // the end must equal it.
    const uint16_t wSize = SetOutCardData(play, cards, 2);
    // The last argument is the wild card, 0x1B, whose low four bits are the rank B, a J. The same
    // B is the high half of 0xB5 and the 5 it stands for is the low half, which gives "J♠ as 5".
    line = CHandTranscript::FormatLine(0, true, 1, MAIN_GAME, SUB_S_OUT_CARD, &play, wSize, 0x1B);
    EXPECT_NE(line.find("\"command\":\"CMD_S_OutCard\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"cbCardType\":\"pair\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"cbCardData\":[\"J♠ as 5\",\"5♦\"]"), std::string::npos) << line;
    EXPECT_NE(line.find("\"chair\":1"), std::string::npos) << line;
    ASSERT_TRUE(CHandTranscript::ReadLine(line, entry, error)) << error;
    EXPECT_EQ(entry.bytes.size(), wSize);
}

TEST(HandHistoryLine, RefusesLinesThatAreNoRecord) {
    // In order: an empty line, JSON that is no object, an unknown direction, a main number above
    // 65,535, no hex field, an odd number of digits, letters that are not hex, and a chair that is
    // no number. The other fields are kept valid, so that a refusal comes from the fault meant.
    const char* const bad[] = {
        "",
        "[1,2]",
        "{\"dir\":\"sideways\",\"main\":100,\"sub\":110,\"hex\":\"\"}",
        "{\"dir\":\"server-to-client\",\"main\":70000,\"sub\":110,\"hex\":\"\"}",
        "{\"dir\":\"server-to-client\",\"main\":100,\"sub\":110}",
        "{\"dir\":\"server-to-client\",\"main\":100,\"sub\":110,\"hex\":\"abc\"}",
        "{\"dir\":\"server-to-client\",\"main\":100,\"sub\":110,\"hex\":\"zz\"}",
        "{\"dir\":\"server-to-client\",\"main\":100,\"sub\":110,\"chair\":\"x\",\"hex\":\"\"}",
    };
    for (const char* line : bad) {
        tagTranscriptEntry entry;
        std::string error;
        EXPECT_FALSE(CHandTranscript::ReadLine(line, entry, error)) << line;
        // A refusal must also say why, as the callers print this text.
        EXPECT_FALSE(error.empty()) << line;
    }
    // 2 x 8192 + 2 digits make 8193 bytes, one more than 8192. The digits are valid and even in
    // number, so the length is the one reason left to refuse the line.
    const std::string tooLong = "{\"dir\":\"server-to-client\",\"main\":1,\"sub\":1,\"hex\":\"" +
                                std::string(2 * 8192 + 2, 'a') + "\"}";
    tagTranscriptEntry entry;
    std::string error;
    EXPECT_FALSE(CHandTranscript::ReadLine(tooLong, entry, error));
}
