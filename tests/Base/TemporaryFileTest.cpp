/*
 * Checks that base::TemporaryFile cleans up after itself, inside a private TMPDIR. The fixture
 * points the variable at a freshly emptied folder before each test and puts the old setting back
 * afterwards, so an empty folder means that no file stayed behind. The cases cover the end of the
 * object's scope, a folder that does not exist, and a signal that ends the process, which takes a
 * forked child.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Base/TemporaryFile.h"

namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The temporary folder pointed at a folder of the test's own for its lifetime.
class TemporaryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* const old = std::getenv("TMPDIR");
        // Copied before setenv below, which may invalidate the pointer from getenv. hadOld tells
        // an unset variable from one set to an empty value.
        if (old != nullptr) saved = old;
        hadOld = old != nullptr;
        dir = ::testing::TempDir() + "tempfile-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    void TearDown() override {
        if (hadOld)
            ::setenv("TMPDIR", saved.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        std::filesystem::remove_all(dir);
    }
    std::string dir, saved;
    bool hadOld = false;
};

TEST_F(TemporaryFileTest, LivesInTheTemporaryFolderUntilItGoes) {
    std::string path;
    {
        base::TemporaryFile file("zevad-test-");
        path = file.Path();
        ASSERT_FALSE(path.empty()) << file.Error();
        EXPECT_EQ(path.rfind(dir + "/zevad-test-", 0), 0u) << path;
        EXPECT_TRUE(Exists(path));
        base::TemporaryFile other("zevad-test-");
        EXPECT_NE(other.Path(), path);
    }
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(TemporaryFileTest, ANamedFolderThatDoesNotExistIsReported) {
    ::setenv("TMPDIR", (dir + "/missing").c_str(), 1);
    base::TemporaryFile file("zevad-test-");
    EXPECT_TRUE(file.Path().empty());
    EXPECT_NE(file.Error().find("No such file"), std::string::npos) << file.Error();
}

TEST_F(TemporaryFileTest, AStoppingSignalRemovesTheFile) {
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(nSignal);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Created after the fork, so the file belongs to the child alone. Death by signal runs
            // no destructors, which leaves RemoveOnSignal as the one thing that can empty the
            // folder checked below.
            base::TemporaryFile file("zevad-test-");
            file.RemoveOnSignal();
            ::raise(nSignal);
            ::_exit(0);  // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), nSignal);
        EXPECT_TRUE(std::filesystem::is_empty(dir));
    }
}

}  // namespace
