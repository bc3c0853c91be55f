/*
 * Builds a small tree of real files and reads it back through the search paths, then checks name
 * safety, the read limit and the writable folder. The fixture holds an update folder and a base
 * folder, searched in that order, with one file present in both. A last test covers log messages
 * written once per key.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Base/FileUtils.h"
#include "Base/Log.h"

namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart; the removal below
        // clears what an earlier process with the same id may have left.
        m_root =
            std::filesystem::temp_directory_path() / ("zevad_files_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_root);
        write("update/res/a.txt", "new");
        write("base/res/a.txt", "old");
        write("base/res/b.txt", "only");
        base::FileUtils::SetSearchPaths({(m_root / "update").string(), (m_root / "base").string()});
    }
    void TearDown() override {
        // The search paths are shared by the whole process, so they are cleared before their
        // folders go.
        base::FileUtils::SetSearchPaths({});
        std::filesystem::remove_all(m_root);
    }
    void write(const std::string& rel, const std::string& data) {
        // A failed ASSERT here returns from this helper only; the caller carries on with the
        // failure recorded.
        ASSERT_TRUE(base::FileUtils::WriteText((m_root / rel).string(), data));
    }
    std::filesystem::path m_root;
};

TEST_F(Files, SearchPathsResolveInOrder) {
    std::string text;
    ASSERT_TRUE(base::FileUtils::ReadText("res/a.txt", text));
    EXPECT_EQ(text, "new");
    ASSERT_TRUE(base::FileUtils::ReadText("res/b.txt", text));
    EXPECT_EQ(text, "only");
    EXPECT_FALSE(base::FileUtils::ReadText("res/c.txt", text));
    EXPECT_TRUE(text.empty());
    base::FileUtils::AddSearchPath((m_root / "base").string(), true);  // already there: no change
    EXPECT_EQ(base::FileUtils::SearchPaths().size(), 2u);
}

TEST_F(Files, RefusesClimbingNamesAndOversizedReads) {
    for (const char* bad : {"../base/res/a.txt", "res/../../x", "..", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(base::FileUtils::IsUnsafeName(bad));
        EXPECT_EQ(base::FileUtils::FullPath(bad), "");
    }
    // Two dots are refused only as a whole path component, not as part of a longer name.
    EXPECT_FALSE(base::FileUtils::IsUnsafeName("res/..a/x..y"));
    std::string text;
    // The file holds 3 bytes, one more than the limit given.
    EXPECT_FALSE(base::FileUtils::ReadText("res/a.txt", text, 2));
}

TEST_F(Files, WritableFolderIsCreated) {
    base::FileUtils::SetWritablePath((m_root / "writable").string());
    EXPECT_EQ(base::FileUtils::WritablePath(), (m_root / "writable").string() + "/");
    ASSERT_TRUE(base::FileUtils::WriteText("deep/x.txt", "1"));
    EXPECT_TRUE(std::filesystem::exists(m_root / "writable/deep/x.txt"));
}

TEST(LogOnce, WritesEachKeyOnce) {
    std::vector<std::string> lines;
    base::Log::SetSink([&](base::LogLevel, const std::string& l) { lines.push_back(l); });
    // Forgets keys that earlier code in the process may have used, or the first call could return
    // false.
    base::Log::ForgetOnce();
    EXPECT_TRUE(base::Log::Once("k", base::LogLevel::Warn, "missing picture"));
    EXPECT_FALSE(base::Log::Once("k", base::LogLevel::Warn, "missing picture"));
    base::Log::Debug("below the level");
    // The sink refers to the local vector, so it must be removed before the test returns.
    base::Log::SetSink({});
    EXPECT_EQ(lines, std::vector<std::string>{"missing picture"});
}

}  // namespace
