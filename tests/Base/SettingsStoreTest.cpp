/*
 * Writes settings through a store, reopens the file and checks what survived, including after
 * damage, failed writes and two processes saving at once. Changes stay in memory until Flush,
 * which must replace the file as a whole or leave the old one. A file that cannot be understood is
 * set aside under another name, and the store starts empty. Most tests confirm a save with a
 * second store on the same path, since that one can only know what reached the disk. The fixture
 * supplies the folder and raw file access.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Base/SettingsStore.h"

namespace {

// Each test keeps its store in a folder of its own, removed with everything in it.
class SettingsStoreTest : public ::testing::Test {
protected:
    // The folder carries the test's name, so tests do not see each other's files. It is cleared
    // first in case an earlier run stopped before TearDown.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = ::testing::TempDir() + "settings-" + info->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = dir + "/s.txt";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void WriteFile(const std::string& p, const std::string& content) {
        // The stream is a temporary that closes at the end of the statement, so the content is in
        // the file before a store opens it. Binary mode keeps the bytes exact.
        std::ofstream(p, std::ios::binary) << content;
    }
    // A file that cannot be opened reads as an empty text, the same as an empty file.
    std::string ReadFile(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    bool Exists(const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0;
    }
    // The names in the folder, sorted.
    std::vector<std::string> Files() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified, and the tests compare the whole list.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string dir;
    std::string path;
};

TEST_F(SettingsStoreTest, ValuesSurviveAFlushAndAReopen) {
    {
        // The inner scope ends this store before the next one opens, so the values below come from
        // the file.
        base::SettingsStore store(path);
        EXPECT_EQ(store.GetLoadStatus(), base::SettingsStore::LoadStatus::kMissing);
        // Tab, newline and backslash have a meaning in the file itself, where a tab parts key from
        // value and a newline ends an entry. They must be escaped on saving and restored on
        // loading.
        store.SetString("UserNickname", "小明\tand\nnewline\\");
        // Too large for 32 bits, so a narrower integer anywhere on the way would change it.
        store.SetInt("UserScore", -9'000'000'000LL);
        store.SetBool("Music", true);
        store.SetDouble("Volume", 0.35);
        store.SetString("", "empty key");
        ASSERT_TRUE(store.Flush());
        EXPECT_FALSE(store.IsDirty());
        EXPECT_EQ(Files(), std::vector<std::string>{"s.txt"});  // no temporary file left
    }
    base::SettingsStore store(path);
    EXPECT_EQ(store.GetLoadStatus(), base::SettingsStore::LoadStatus::kLoaded);
    EXPECT_EQ(store.GetString("UserNickname"), "小明\tand\nnewline\\");
    EXPECT_EQ(store.GetInt("UserScore"), -9'000'000'000LL);
    EXPECT_TRUE(store.GetBool("Music"));
    EXPECT_DOUBLE_EQ(store.GetDouble("Volume"), 0.35);
    EXPECT_EQ(store.GetString(""), "empty key");
}

TEST_F(SettingsStoreTest, FileIsReadableByItsOwnerOnly) {
    // It holds the password digest; an older file with wider bits is replaced.
    WriteFile(path, "");
    ::chmod(path.c_str(), 0664);
    base::SettingsStore store(path);
    store.SetString("UserPassword", "0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(store.Flush());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsStoreTest, TypedReadsFallBackOnMissingOrMalformedValues) {
    base::SettingsStore store(path);
    store.SetString("text", "12abc");
    store.SetString("yes", "1");
    struct Case {
        const char* key;
        int64_t intValue;
        bool boolValue;
        double doubleValue;
    };
    // "12abc" must not read as 12: trailing letters make the whole value malformed and the
    // fallback is returned. "1" is valid for each of the three types.
    const Case cases[] = {{"missing", 7, true, 1.5}, {"text", 7, true, 1.5}, {"yes", 1, true, 1.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(store.GetInt(c.key, 7), c.intValue) << c.key;
        EXPECT_EQ(store.GetBool(c.key, true), c.boolValue) << c.key;
        EXPECT_DOUBLE_EQ(store.GetDouble(c.key, 1.5), c.doubleValue) << c.key;
    }
    EXPECT_EQ(store.GetString("missing", "dflt"), "dflt");
    store.Remove("yes");
    EXPECT_FALSE(store.Has("yes"));
}

TEST_F(SettingsStoreTest, MissingOrEmptyFilesAreEmptyStores) {
    {
        base::SettingsStore store(path);
        EXPECT_EQ(store.GetLoadStatus(), base::SettingsStore::LoadStatus::kMissing);
        EXPECT_TRUE(Files().empty());  // reading creates nothing
    }
    WriteFile(path, "");
    base::SettingsStore store(path);
    EXPECT_EQ(store.GetLoadStatus(), base::SettingsStore::LoadStatus::kEmpty);
    EXPECT_EQ(Files(), std::vector<std::string>{"s.txt"});  // no copy of an empty file
    store.SetInt("UserScore", 3);
    ASSERT_TRUE(store.Flush());
    // A fresh store on the path shows that the value is in the file, not just in the first store's
    // memory.
    EXPECT_EQ(base::SettingsStore(path).GetInt("UserScore"), 3);
    EXPECT_EQ(Files(), std::vector<std::string>{"s.txt"});
}

TEST_F(SettingsStoreTest, CorruptFilesReadEmptyAndAreKept) {
    struct Case {
        const char* name;
        std::string content;
    };
    // A whole file is a header line, one line per entry with a tab between key and value, and "end
    // N" with a newline, where N is the number of entries. Each case breaks one of these rules or
    // the escaping. For example, "end 2" after a single entry is corrupt, and so is "end 0"
    // without its newline.
    const Case cases[] = {
        {"no header", "UserScore\t5\nend 1\n"},
        {"cut before the end line", "zevad-settings 1\nUserScore\t5\n"},
        {"count does not match", "zevad-settings 1\nUserScore\t5\nend 2\n"},
        {"line without a tab", "zevad-settings 1\nUserScore 5\nend 1\n"},
        {"bad escape", "zevad-settings 1\nUserScore\t5\\q\nend 1\n"},
        {"no final newline", "zevad-settings 1\nend 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the copy from the previous case would still hold the name, and the new one
        // would get a numbered name instead.
        std::filesystem::remove(path + ".corrupt");
        WriteFile(path, c.content);
        base::SettingsStore store(path);
        EXPECT_EQ(store.GetLoadStatus(), base::SettingsStore::LoadStatus::kCorrupt);
        EXPECT_FALSE(store.Has("UserScore"));
        EXPECT_EQ(ReadFile(path + ".corrupt"), c.content) << "damaged file kept";
        store.SetInt("UserScore", 9);
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(base::SettingsStore(path).GetInt("UserScore"), 9);
        // Saving new values replaces the file at the path only; the copy set aside must not
        // change.
        EXPECT_EQ(ReadFile(path + ".corrupt"), c.content) << "still kept";
    }
}

TEST_F(SettingsStoreTest, ASecondCorruptionKeepsTheFirstCopy) {
    // None of these has the header, so each load finds corruption. The copies are numbered from
    // the second on: .corrupt, .corrupt.2, .corrupt.3.
    const std::string damaged[] = {"first damage\n", "second damage\n", "third damage\n"};
    for (const std::string& content : damaged) {
        WriteFile(path, content);
        EXPECT_EQ(base::SettingsStore(path).GetLoadStatus(),
                  base::SettingsStore::LoadStatus::kCorrupt);
    }
    EXPECT_EQ(ReadFile(path + ".corrupt"), damaged[0]);
    EXPECT_EQ(ReadFile(path + ".corrupt.2"), damaged[1]);
    EXPECT_EQ(ReadFile(path + ".corrupt.3"), damaged[2]);
}

// What is not a regular file is not the store's to move or replace.
TEST_F(SettingsStoreTest, AFolderAtThePathIsLeftUntouched) {
    std::filesystem::create_directory(path);
    WriteFile(path + "/inside", "kept");
    base::SettingsStore store(path);
    EXPECT_EQ(store.GetLoadStatus(), base::SettingsStore::LoadStatus::kUnreadable);
    store.SetInt("UserScore", 1);
    // The flush must fail rather than replace the folder, and LastError says why.
    EXPECT_FALSE(store.Flush());
    EXPECT_NE(store.LastError().find("not a regular file"), std::string::npos) << store.LastError();
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(ReadFile(path + "/inside"), "kept");
    EXPECT_EQ(Files(), std::vector<std::string>{"s.txt"});
}

// The write itself fails (a file size limit holds for root as well): the old file stays and
// the changes wait for the next flush.
TEST_F(SettingsStoreTest, FailedWriteKeepsTheChangesAndTheOldFile) {
    {
        base::SettingsStore store(path);
        store.SetInt("a", 1);
        ASSERT_TRUE(store.Flush());
    }
    base::SettingsStore store(path);
    // 4096 bytes of value cannot fit under the 1024-byte limit set below, so the write is bound to
    // fail.
    store.SetString("a", std::string(4096, '2'));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so a process without privileges can
    // raise the soft one again.
    small.rlim_cur = 1024;
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. Once ignored, the
    // write returns an error instead, so this must come before the limit is set.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the signal handler are restored,
    // because test output going to a file would be subject to the limit too.
    const bool wrote = store.Flush();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(wrote);
    EXPECT_NE(store.LastError().find("cannot save"), std::string::npos) << store.LastError();
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(base::SettingsStore(path).GetInt("a"), 1);
    EXPECT_EQ(Files(), std::vector<std::string>{"s.txt"});  // the temporary file is gone
    // No value is set again: the pending change alone must be enough for this flush to save it.
    ASSERT_TRUE(store.Flush());
    EXPECT_TRUE(store.LastError().empty());
    EXPECT_EQ(base::SettingsStore(path).GetString("a"), std::string(4096, '2'));
}

// Two processes saving the same store: a reader only ever sees a whole store.
TEST_F(SettingsStoreTest, ProcessesSavingAtOnceNeverLeaveAPartialFile) {
    {
        base::SettingsStore store(path);
        store.SetString("k", "start");
        ASSERT_TRUE(store.Flush());
    }
    constexpr int kSaves = 150;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        // The child leaves through _exit, so it neither runs the remaining tests nor reaches
        // TearDown, which would delete the folder while the other processes use it.
        if (children[c] == 0) {
            base::SettingsStore store(path);
            bool ok = true;
            for (int i = 0; i < kSaves; ++i) {
                // Values grow from 200 to 349 bytes, all 'a' from one child and all 'b' from the
                // other, so the file's length keeps changing while the parent reads it.
                store.SetString("k", std::string(200 + i, char('a' + c)));
                ok = store.Flush() && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    int partial = 0;
    // Reads the file at least once and goes on until both children have ended.
    for (int running = 2; running > 0;) {
        const std::string content = ReadFile(path);
        // Whole means the header at the start and "end 1" with its newline as the last 6 bytes.
        // The size test comes before the subtraction, which would wrap around on a shorter text.
        const bool whole = content.rfind("zevad-settings 1\n", 0) == 0 && content.size() > 6 &&
                           content.compare(content.size() - 6, 6, "end 1\n") == 0;
        if (!whole) ++partial;
        running = 0;
        for (const pid_t child : children) {
            // With WNOHANG, waitpid gives 0 only while the child is still running. It gives the
            // process id once when the child has ended and -1 after that, so neither counts as
            // running.
            if (::waitpid(child, nullptr, WNOHANG) == 0) ++running;
        }
    }
    EXPECT_EQ(partial, 0);
    for (const pid_t child : children) ::waitpid(child, nullptr, 0);
    EXPECT_EQ(Files(), std::vector<std::string>{"s.txt"});
    EXPECT_EQ(base::SettingsStore(path).GetLoadStatus(), base::SettingsStore::LoadStatus::kLoaded);
}

TEST_F(SettingsStoreTest, CheckPathExplainsWhereNoStoreCanBeKept) {
    WriteFile(dir + "/file", "x");
    struct Case {
        const char* name;
        std::string path;
        const char* problem;  // "" for a usable path
    };
    const Case cases[] = {
        {"an existing store", dir + "/file", ""},
        {"a new file in a folder", dir + "/new.txt", ""},
        {"a folder that does not exist", dir + "/missing/s.txt", "does not exist"},
        {"a folder", dir, "not a regular file"},
        {"below a file", dir + "/file/s.txt", "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string problem = base::SettingsStore::CheckPath(c.path);
        // Searching for an empty text succeeds in any string, so a usable path needs an exact
        // comparison of its own.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

TEST_F(SettingsStoreTest, SharedStoreFollowsItsPath) {
    base::SettingsStore::SetSharedPath(path);
    // The reference is used again after the path changes, so SetSharedPath must move the existing
    // store rather than create another.
    base::SettingsStore& shared = base::SettingsStore::Shared();
    EXPECT_EQ(shared.Path(), path);
    shared.SetString("UserScore", "42");
    // Moving the shared store flushes what was pending.
    base::SettingsStore::SetSharedPath(path + ".other");
    EXPECT_EQ(base::SettingsStore(path).GetString("UserScore"), "42");
    // The new path has no file yet, so values from the old one must not carry over.
    EXPECT_FALSE(shared.Has("UserScore"));
}

}  // namespace
