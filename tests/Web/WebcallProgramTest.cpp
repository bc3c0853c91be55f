// zevad-webcall as its user runs it: steps against a web service, what it
// prints, and its refusals of bad arguments.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "Global/JUtility.h"
#include "Support/TestWebService.h"

namespace {

// Runs the command-line client through the shell against a local test service and checks its exit
// status, its printed text and the calls the service received. Webcall collects output and status
// into a ProgramRun, which both tests inspect. The expected status is 0 when the steps succeed, 1
// when a request is refused or cannot connect, and 2 for unusable arguments.
struct ProgramRun {
    int status = -1;
    std::string out;
};

// The arguments go to the shell unquoted, so spaces separate them. Error output is merged into the
// same text, which lets callers search for messages wherever they were printed.
ProgramRun Webcall(const std::string& args) {
    const std::string command =
        std::string(ZEVAD_BINARY_DIR) + "/apps/zevad-webcall " + args + " 2>&1";
    ProgramRun run;
    FILE* const pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.out += buffer.data();
    // Called only after reading to the end of the output, so the program is not left blocked on a
    // full pipe while this waits for it.
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(WebcallProgram, StepsPrintWhatTheHallReadsAndNeverThePassword) {
    TestWebService service;
    const ProgramRun run =
        Webcall("--root " + service.Root() +
                " --account kx1 --password hunter2 login treasure props serverip:1:2");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("login: user 10001 account kx1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("treasure: gold 52000"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("props: 295x2 600x1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("room server 127.0.0.1:9001"), std::string::npos) << run.out;
    // Neither the password nor its digest may show up, since the digest is what the login request
    // sends in its place.
    EXPECT_EQ(run.out.find("hunter2"), std::string::npos);
    EXPECT_EQ(run.out.find(JUtility::md5("hunter2")), std::string::npos);
    const auto call = service.Last("get_server_ip");
    ASSERT_TRUE(call.has_value());
    // The step "serverip:1:2" must arrive with its numbers in this order.
    EXPECT_EQ(call->field("nolaizi"), "1");
    EXPECT_EQ(call->field("type"), "2");
}

TEST(WebcallProgram, FailuresAndBadArgumentsAreNamed) {
    TestWebService service;
    // Replaces the service's login answer with a refusal, whose text the program must repeat.
    service.SetAnswer("login", R"({"action":"login","result":0,"info":"账号或密码错误"})");
    struct Case {
        const char* name;
        std::string args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"refused login", "--root " + service.Root() + " --account a --password b login", 1,
         "login: refused: 账号或密码错误"},
        {"nothing listening", "--root " + TestWebService::ClosedRoot() + " tips", 1,
         "tips: failed: connection refused"},
        {"not a web address", "--root ftp://x tips", 2, "bad argument ftp://x"},
        {"unknown step", "--root " + service.Root() + " fly", 2, "bad argument fly"},
        {"step needing a number", "--root " + service.Root() + " rooms:x", 2, "rooms:x"},
        {"login without account", "--root " + service.Root() + " login", 2,
         "needs --account and --password"},
        {"no root", "tips", 2, "--root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Webcall(c.args);
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    }
    EXPECT_EQ(Webcall("--version").status, 0);
    EXPECT_NE(Webcall("--help").out.find("Steps"), std::string::npos);
}

}  // namespace
