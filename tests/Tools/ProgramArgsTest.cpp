// Every program checks its arguments the same way: -h, --help and --version answer, a bad
// value is refused naming its option and the value, with exit code 2.

#include <gtest/gtest.h>

#include <string>

#include "Base/CommandLine.h"
#include "ProgramRun.h"

namespace {

// The names are joined to ZEVAD_BINARY_DIR/apps/ by RunProgram, so an entry must be the file name
// of a built program. Adding one here puts it under the help and version checks alone; its bad
// arguments need their own rows in the table further down.
const char* const kPrograms[] = {"zevad-sim", "zevad-cards",  "zevad-room-server", "zevad-replay",
                                 "zevad",     "zevad-artgen", "zevad-manifest"};

}  // namespace

TEST(Programs, HelpAndVersionInOneStyle) {
    for (const char* program : kPrograms) {
        for (const char* flag : {"-h", "--help"}) {
            const ProgramRun run = RunProgram(program, flag);
            EXPECT_EQ(run.code, 0) << program << " " << flag << "\n" << run.out;
            // A search backwards from position 0 can match at the very start alone, so this is a
            // starts-with test. The blank after the name matters because zevad begins the other
            // names too: "usage: zevad " is not met by "usage: zevad-sim ".
            EXPECT_EQ(run.out.rfind(std::string("usage: ") + program + " ", 0), 0u)
                << program << "\n"
                << run.out;
            EXPECT_NE(run.out.find("\noptions:\n"), std::string::npos) << program;
            // The leading newline makes the heading start a line, and status 0 must be the first
            // one listed under it.
            EXPECT_NE(run.out.find("\nexit status:\n  0  "), std::string::npos) << program;
        }
        const ProgramRun version = RunProgram(program, "--version");
        EXPECT_EQ(version.code, 0) << program;
        // The whole output is compared, standard error included, so one extra warning line fails
        // the test.
        EXPECT_EQ(version.out, std::string(program) + " " + base::CommandLine::Version() + "\n");
    }
}

TEST(Programs, BadArgumentsAreNamedAndRefused) {
    struct Case {
        const char* program;
        const char* args;
        const char* message;
    };
    // The arguments go through the shell and are split at blanks: "--hand 0 x" arrives as three,
    // and the empty string as none. Each message is a fragment looked for anywhere in the output.
    // Several stop early, as in "from 1 to", so that the upper limit can change without touching
    // the table.
    const Case cases[] = {
        {"zevad-sim", "--hands -5", "--hands \"-5\" is not a whole number from 1 to"},
        {"zevad-sim", "--hands abc", "--hands \"abc\" is not a whole number"},
        {"zevad-sim", "--seed -1", "--seed \"-1\" is not a whole number from 0 to"},
        {"zevad-sim", "--policy human",
         "--policy \"human\" is not one of trustee, robot, least or strong"},
        {"zevad-sim", "--robots clever", "--robots \"clever\" is not one of standard or strong"},
        {"zevad-sim", "--server localhost", "--server \"localhost\" is not HOST:PORT"},
        {"zevad-sim", "--server localhost:99999", "has no port from 1 to 65535"},
        {"zevad-sim", "--clients 5", "--clients needs --server"},
        {"zevad-sim", "--seconds 3", "--seconds is for the load client"},
        {"zevad-sim", "--play --json", "--play plays offline in the terminal"},
        {"zevad-sim", "--transcript /nonexistent-folder/h.jsonl", "cannot create"},
        {"zevad-sim", "--frob", "unknown option --frob"},
        {"zevad-room-server", "--port abc", "--port \"abc\" is not a whole number from 0 to 65535"},
        {"zevad-room-server", "--port 70000", "--port \"70000\""},
        {"zevad-room-server", "--address nowhere", "--address \"nowhere\" is not an IP address"},
        {"zevad-room-server", "--time-scale 0", "--time-scale \"0\" is not a number above 0"},
        {"zevad-room-server", "--transcript-dir /nonexistent-folder", "--transcript-dir"},
        {"zevad-replay", "", "a hand history FILE is needed"},
        {"zevad-replay", "/nonexistent-folder/h.jsonl", "cannot read /nonexistent-folder/h.jsonl"},
        {"zevad-replay", "a b", "too many files at \"b\""},
        {"zevad-replay", "--hand 0 x", "--hand \"0\" is not a whole number from 1"},
        {"zevad", "--frames 0", "--frames \"0\" is not a whole number from 1 to 100000"},
        {"zevad", "--size 10x10", "--size \"10x10\" is not WxH"},
        {"zevad-artgen", "--out", "--out needs a value (DIR)"},
        {"zevad-artgen", "extra", "unexpected argument \"extra\""},
        {"zevad-manifest", "build --package-url ftp://x/",
         "--package-url \"ftp://x/\" is not an http"},
        {"zevad-manifest", "build --root /tmp",
         "build needs --root, --release, --package-url and --key"},
        {"zevad-manifest", "frob", "unknown command frob"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunProgram(c.program, c.args);
        // RunProgram reports a program ended by a signal as 128 plus its number, and the shell
        // gives 127 for a program it cannot find, so neither passes for a refusal.
        EXPECT_EQ(run.code, base::CommandLine::kExitUsage) << c.program << " " << c.args << "\n"
                                                           << run.out;
        // The program's name and a colon must be the first thing printed, so nothing may be
        // written before the refusal.
        EXPECT_EQ(run.out.rfind(std::string(c.program) + ": ", 0), 0u) << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.program << " " << c.args << "\n"
                                                              << run.out;
    }
}

TEST(Programs, FailuresSayWhatFailedAndWhy) {
    // The arguments in these cases are well formed and the failure comes later, while connecting.
    // That is why each case carries its own exit code, here 1, where the table above expects
    // kExitUsage throughout.
    struct Case {
        const char* program;
        const char* args;
        int code;
        const char* message;
    };
    // The first case needs port 1 on the loopback address to have no listener. The second relies
    // on .invalid, a top-level domain reserved so that it does not resolve.
    const Case cases[] = {
        {"zevad-sim", "--server 127.0.0.1:1 --hands 1", 1,
         "cannot reach the room server at 127.0.0.1:1: connection refused"},
        {"zevad-sim", "--server no-such-host.invalid:5000", 1,
         "host not found: no-such-host.invalid"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = RunProgram(c.program, c.args);
        EXPECT_EQ(run.code, c.code) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << "\n" << run.out;
    }
}
