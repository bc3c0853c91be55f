// Every test process gets a temporary folder of its own, named in TEST_TMPDIR
// (which ::testing::TempDir() reads) and TMPDIR, so that tests running at the
// same time, in this build or another one on the machine, never share a file.
// The process that made the folder removes it at exit; forked children leave it.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class TestTempDir {
public:
    TestTempDir() {
        const char* const base = std::getenv("TMPDIR");
        std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
        pattern += "/zevad-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) return;  // the shared folder then
        m_path = pattern;
        m_owner = ::getpid();
        ::setenv("TEST_TMPDIR", (m_path + "/").c_str(), 1);
        ::setenv("TMPDIR", m_path.c_str(), 1);
    }
    ~TestTempDir() {
        if (m_path.empty() || ::getpid() != m_owner) return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TestTempDir(const TestTempDir&) = delete;
    TestTempDir& operator=(const TestTempDir&) = delete;

private:
    std::string m_path;
    pid_t m_owner = 0;
};

const TestTempDir kTestTempDir;

}  // namespace
