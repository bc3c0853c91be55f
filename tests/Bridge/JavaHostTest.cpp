// Runs the library in a real Java virtual machine: our host classes (one
// with every host method, one with none) load libzevad.so, call every
// native entry point with ordinary and bad arguments and record every host
// method the library calls back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Global/MD5.h"

namespace {

namespace fs = std::filesystem;

// One run of the Java driver, parsed from its output file, where each line is a word followed by a
// space and its content. status is the raw value from std::system, and ended tells a complete
// output from one that broke off.
struct JavaRun {
    int status = -1;
    std::map<std::string, std::string> result;  // RESULT key=value
    std::map<std::string, std::string> state;   // STATE key=value
    std::vector<std::string> log;               // STATE log entries
    std::vector<std::string> host;              // HOST calls, in order
    // A START line keeps its name in the key: "START nulls=1" is stored as "START nulls" -> "1".
    // Other words, such as THREAD, are keys by themselves, and a repeated key keeps its last
    // value.
    std::map<std::string, std::string> lines;   // first word -> rest (START by name)
    bool ended = false;
};

// Reads "key=value" pieces parted by '|'. Only the first '=' divides, so a value may contain more
// of them, but never a '|'. "channel=|sms=true" gives an empty channel and sms "true"; a piece
// without '=' is dropped, and a repeated key keeps its last value.
std::map<std::string, std::string> Fields(const std::string& text) {
    std::map<std::string, std::string> fields;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('|', at);
        if (end == std::string::npos) end = text.size();
        const std::string field = text.substr(at, end - at);
        const size_t eq = field.find('=');
        if (eq != std::string::npos) fields[field.substr(0, eq)] = field.substr(eq + 1);
        at = end + 1;
    }
    return fields;
}

// Keeps empty parts, so "a;;b" gives three, but an empty text gives none. An empty log therefore
// becomes an empty list and not a list with one empty entry.
std::vector<std::string> Split(const std::string& text, const char sep) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (!text.empty() && at <= text.size()) {
        size_t end = text.find(sep, at);
        if (end == std::string::npos) end = text.size();
        parts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// Runs HostDriver in a process of its own, with the host classes taken from the folder named by
// hostKind, and parses what it wrote to out.txt. Trouble is reported with ADD_FAILURE, which does
// not stop the test, so callers still assert ended before they use the maps. The process id in the
// folder's name keeps test processes that run at the same time apart.
JavaRun RunJava(const std::string& hostKind) {
    const fs::path dir =
        fs::temp_directory_path() / ("zevad-java-" + hostKind + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = dir / "out.txt";
    std::string command = "env";
    // Only for sanitizer builds: the java program itself is not linked with the sanitizer's
    // runtime, so that has to be preloaded before libzevad.so comes in. The ASAN options leave
    // segmentation faults to the virtual machine, which uses that signal for its own work.
    if (std::string(ZEVAD_SANITIZER_PRELOAD).size() > 0) {
        // The virtual machine's own threads are not ours to judge.
        const fs::path suppressions = dir / "tsan.supp";
        std::ofstream supp(suppressions);
        // Writes one rule for each pair, such as "race:libjvm.so": seven libraries times five
        // kinds make 35 lines.
        for (const char* lib : {"libjvm.so", "libjimage.so", "libjava.so", "libjli.so", "libzip.so",
                                "libnio.so", "libnet.so"}) {
            for (const char* kind : {"called_from_lib", "race", "deadlock", "signal", "mutex"})
                supp << kind << ":" << lib << "\n";
        }
        // Closed here so that the rules are on disk before the java process reads them.
        supp.close();
        command += std::string(" LD_PRELOAD=") + ZEVAD_SANITIZER_PRELOAD +
                   " ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1:"
                   "use_sigaltstack=0 TSAN_OPTIONS=report_signal_unsafe=0:suppressions=" +
                   suppressions.string();
    }
    command += std::string(" ") + ZEVAD_JAVA +
               " -Xshare:off -Djava.library.path=" + ZEVAD_NATIVE_DIR + " -cp " +
               ZEVAD_JAVA_CLASSES + "/" + hostKind + " com.kx.zirir.HostDriver " + out.string() +
               " " + dir.string() + " 2>" + (dir / "err.txt").string();
    JavaRun run;
    run.status = std::system(command.c_str());
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        // A line without a space, such as END, gives npos here, and substr then takes the whole
        // line as the word.
        const std::string word = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (word == "RESULT") {
            run.result = Fields(rest);
        } else if (word == "STATE") {
            run.state = Fields(rest);
            // The log travels as one field of STATE and is split a second time, so its entries may
            // contain neither '|' nor ';'.
            run.log = Split(run.state["log"], ';');
        } else if (word == "HOST") {
            run.host.push_back(rest);
        } else if (word == "START") {
            const size_t eq = rest.find('=');
            run.lines["START " + rest.substr(0, eq)] = rest.substr(eq + 1);
        } else if (word == "END") {
            run.ended = true;
        } else {
            run.lines[word] = rest;
        }
    }
    // err.txt has to be read before the folder is removed below.
    if (!run.ended || run.status != 0) {
        std::ifstream err(dir / "err.txt");
        std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        ADD_FAILURE() << "java (status " << run.status << (run.ended ? "" : ", unfinished")
                      << "):\n"
                      << text;
    }
    fs::remove_all(dir);
    return run;
}

// What the entry points did is the same whatever the host offers.
void ExpectEntryPoints(const JavaRun& run) {
    const std::map<std::string, std::string> starts = {
        {"START ordinary", "1"},  {"START nulls", "1"}, {"START long", "0"},
        {"START surrogate", "0"}, {"START nul", "0"},   {"START empty", "1"},
        {"START welcome", "0"},
    };
    for (const auto& [name, expected] : starts) {
        // Stops before at(), which would throw on a missing name. The assertion leaves only this
        // helper; the calling test carries on.
        ASSERT_EQ(run.lines.count(name), 1u) << name;
        EXPECT_EQ(run.lines.at(name), expected) << name;
    }
    const std::vector<std::string> expectedLog = {
        "StartLogin(token-1,{\"code\":0})",
        "StartLogin(null,null)",
        "StartLogin(,)",
        "doCheckUpdate",
        "doCancelUpdate",
        "OnUploadAvatarSuccess(7)",
        "onEventPaymentResult(1,2,0,{\"3\":100})",
        "onEventPaymentResult(1,2,3,)",
        "onEventPaymentResult(4,5,0,)",  // over-long result text passed as empty
        "onEventPaymentResult(6,7,0,)",  // an unpaired surrogate likewise
        "onSDKQuitAccountEvent(5)",
    };
    // Compares the whole list, so a missing, extra or reordered call fails. The first three
    // entries also show that null and empty strings arrive as different things.
    EXPECT_EQ(run.log, expectedLog);
    EXPECT_EQ(run.state.at("webRoot"), "http://127.0.0.1:9/vextr/");
    EXPECT_EQ(run.state.at("phone"), "400-123-\xE5\xAE\xA2\xE6\x9C\x8D");
    EXPECT_EQ(run.state.at("appConfig"), "72");
    // The probe reads this with "unset" as its default, so "true" means that a value was really
    // stored.
    EXPECT_EQ(run.state.at("sound"), "true");
}

TEST(JavaHostTest, FullHostBothDirections) {
    const JavaRun run = RunJava("full");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 0);
    ExpectEntryPoints(run);

    // The probe asks for the version three times and gets 0, 37, 37, while the host is called only
    // twice: the 0 was not kept, but the 37 was. The map is compared whole, so an extra key fails
    // as well.
    const std::map<std::string, std::string> expected = {
        {"network", "false"},
        {"version1", "0"},
        {"version2", "37"},
        {"version3", "37"},
        {"channelCode", "12"},
        {"versionName", ""},  // 100000 characters: refused
        {"channel", "official"},
        {"appName", "\xE6\x96\x97\xE5\x9C\xB0\xE4\xB8\xBB"},
        {"udid", MD5::hexDigest("device-42")},
        {"udidCached", MD5::hexDigest("device-42")},
        {"udidRefreshed", MD5::hexDigest("device-42")},
        {"login", "true"},
        {"switch", "false"},  // the host threw
        {"realName", "true"},
        {"sms", "true"},
        {"recharge", "true"},
        {"upload", "true"},
        {"uploadBad", "false"},  // not UTF-8: not sent
        {"pending", "false"},
    };
    EXPECT_EQ(run.result, expected);
    EXPECT_EQ(run.lines.at("THREAD"), "channelCode=12");

    // The order follows callHost in the probe, then its native thread. GetUUID appears twice for
    // three requests, because the second one is answered from the cache. Vibrating for 0, an empty
    // free-draw list and texts with the byte FF leave no entry. Times reach the host in
    // milliseconds, so 5 becomes 5000, but the relief time -1 stays -1.
    const std::vector<std::string> calls = {
        "isOpenNetwork()",
        "getVersionCode()",
        "getVersionCode()",
        "getChannelCode()",
        "getVersionName()",
        "getChannel()",
        "getAppName()",
        "GetUUID()",
        "GetUUID()",
        "SDKLogin()",
        "SDKSwitchAccounts()",
        "SDKRealNameReg()",
        "SDKSmsPay(1,600,1,5,9)",
        "SDKRecharge(42,acc,600,1,5,9)",
        "UploadAvatar(7,a,\xE5\xA4\xB4)",
        "openVibrate(200)@main",
        "stopVibrate()",
        "setDeltaTimeMillisWithServer(5000)",
        "setNotificationFixedTimeFreeDrawVec([8, 12, 20])",
        "setNotificationMatchPower(1700000000000)",
        "setNotificationReliefTime(-1)",
        "doEnterBackground()",
        "doEnterForeground()",
        "moreButtonClicked()",
        "backButtonClicked()",
        "ShowUpdateDlg(http://x/\xE4\xB8\xAD,true)",
        "getChannelCode()",
        "openVibrate(100)@zevad",
    };
    EXPECT_EQ(run.host, calls);
}

TEST(JavaHostTest, HostWithoutMethodsGivesDefaults) {
    const JavaRun run = RunJava("bare");
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 0);
    ExpectEntryPoints(run);
    // What the library answers when the host class has none of the methods. The network counts as
    // open, the opposite of the full host's answer, and the device id is the hash of a fixed text,
    // so it is never empty.
    const std::map<std::string, std::string> expected = {
        {"network", "true"},
        {"version1", "0"},
        {"version2", "0"},
        {"version3", "0"},
        {"channelCode", "0"},
        {"versionName", ""},
        {"channel", ""},
        {"appName", ""},
        {"udid", MD5::hexDigest("Android Device")},
        {"udidCached", MD5::hexDigest("Android Device")},
        {"udidRefreshed", MD5::hexDigest("Android Device")},
        {"login", "false"},
        {"switch", "false"},
        {"realName", "false"},
        {"sms", "false"},
        {"recharge", "false"},
        {"upload", "false"},
        {"uploadBad", "false"},
        {"pending", "false"},
    };
    EXPECT_EQ(run.result, expected);
    EXPECT_EQ(run.lines.at("THREAD"), "channelCode=0");
    EXPECT_TRUE(run.host.empty());
}

}  // namespace
