#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Base/SettingsStore.h"

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = ::testing::TempDir() + "settings-" + info->name() + ".txt";
        Cleanup();
    }
    void TearDown() override { Cleanup(); }
    void Cleanup() {
        for (const char* suffix : {"", ".tmp", ".corrupt"}) std::remove((path + suffix).c_str());
    }
    void WriteFile(const std::string& p, const std::string& content) {
        std::ofstream(p, std::ios::binary) << content;
    }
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
    std::string path;
};

TEST_F(SettingsStoreTest, ValuesSurviveAFlushAndAReopen) {
    {
        base::SettingsStore store(path);
        EXPECT_EQ(store.GetLoadStatus(), base::SettingsStore::LoadStatus::kMissing);
        store.SetString("UserNickname", "小明\tand\nnewline\\");
        store.SetInt("UserScore", -9'000'000'000LL);
        store.SetBool("Music", true);
        store.SetDouble("Volume", 0.35);
        store.SetString("", "empty key");
        ASSERT_TRUE(store.Flush());
        EXPECT_FALSE(store.IsDirty());
        EXPECT_FALSE(Exists(path + ".tmp"));
    }
    base::SettingsStore store(path);
    EXPECT_EQ(store.GetLoadStatus(), base::SettingsStore::LoadStatus::kLoaded);
    EXPECT_EQ(store.GetString("UserNickname"), "小明\tand\nnewline\\");
    EXPECT_EQ(store.GetInt("UserScore"), -9'000'000'000LL);
    EXPECT_TRUE(store.GetBool("Music"));
    EXPECT_DOUBLE_EQ(store.GetDouble("Volume"), 0.35);
    EXPECT_EQ(store.GetString(""), "empty key");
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

TEST_F(SettingsStoreTest, CorruptFilesReadEmptyAndAreKept) {
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"empty file", ""},
        {"no header", "UserScore\t5\nend 1\n"},
        {"cut before the end line", "zevad-settings 1\nUserScore\t5\n"},
        {"count does not match", "zevad-settings 1\nUserScore\t5\nend 2\n"},
        {"line without a tab", "zevad-settings 1\nUserScore 5\nend 1\n"},
        {"bad escape", "zevad-settings 1\nUserScore\t5\\q\nend 1\n"},
        {"no final newline", "zevad-settings 1\nend 0"},
    };
    for (const Case& c : cases) {
        Cleanup();
        WriteFile(path, c.content);
        base::SettingsStore store(path);
        EXPECT_EQ(store.GetLoadStatus(), base::SettingsStore::LoadStatus::kCorrupt) << c.name;
        EXPECT_FALSE(store.Has("UserScore")) << c.name;
        EXPECT_EQ(ReadFile(path + ".corrupt"), c.content) << c.name << ": damaged file kept";
        store.SetInt("UserScore", 9);
        ASSERT_TRUE(store.Flush()) << c.name;
        EXPECT_EQ(base::SettingsStore(path).GetInt("UserScore"), 9) << c.name;
        EXPECT_EQ(ReadFile(path + ".corrupt"), c.content) << c.name << ": still kept";
    }
}

TEST_F(SettingsStoreTest, FailedWriteKeepsTheChangesAndTheOldFile) {
    const std::string dir = ::testing::TempDir() + "settings-ro-dir";
    ::mkdir(dir.c_str(), 0755);
    const std::string inner = dir + "/s.txt";
    std::remove(inner.c_str());
    {
        base::SettingsStore store(inner);
        store.SetInt("a", 1);
        ASSERT_TRUE(store.Flush());
    }
    base::SettingsStore store(inner);
    store.SetInt("a", 2);
    ::chmod(dir.c_str(), 0555);
    const bool wroteReadOnly = store.Flush();
    ::chmod(dir.c_str(), 0755);
    if (!wroteReadOnly) {  // (root may write anyway)
        EXPECT_TRUE(store.IsDirty());
        EXPECT_EQ(base::SettingsStore(inner).GetInt("a"), 1);
        ASSERT_TRUE(store.Flush());
    }
    EXPECT_EQ(base::SettingsStore(inner).GetInt("a"), 2);
    std::remove(inner.c_str());
    ::rmdir(dir.c_str());
}

TEST_F(SettingsStoreTest, SharedStoreFollowsItsPath) {
    base::SettingsStore::SetSharedPath(path);
    base::SettingsStore& shared = base::SettingsStore::Shared();
    EXPECT_EQ(shared.Path(), path);
    shared.SetString("UserScore", "42");
    // Moving the shared store flushes what was pending.
    base::SettingsStore::SetSharedPath(path + ".other");
    EXPECT_EQ(base::SettingsStore(path).GetString("UserScore"), "42");
    EXPECT_FALSE(shared.Has("UserScore"));
    std::remove((path + ".other").c_str());
}

}  // namespace
