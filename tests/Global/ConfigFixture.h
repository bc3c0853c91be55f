/*
 * Gives a test its own resource files and a record of the warnings its code logs. Both helpers
 * change process-wide settings in the constructor and set them back in the destructor, so their
 * lifetime is the span in which they act.
 */
#pragma once
// A temporary resource folder put first in the search paths, and a log catcher.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Base/FileUtils.h"
#include "Base/Log.h"

// Objects nest: each puts its folder ahead of the paths it found and later restores exactly those,
// so they must be destroyed in reverse order, as locals and members are.
class TempResources {
public:
    TempResources() : m_saved(base::FileUtils::SearchPaths()) {
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/zevad-config-XXXXXX";
        const char* const dir = ::mkdtemp(pattern);
        m_root = dir != nullptr ? dir : "/tmp/zevad-config-fallback";
        std::vector<std::string> paths = m_saved;
        paths.insert(paths.begin(), m_root);
        base::FileUtils::SetSearchPaths(paths);
    }
    ~TempResources() {
        base::FileUtils::SetSearchPaths(m_saved);
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    // A copy would restore the paths and delete the folder a second time.
    TempResources(const TempResources&) = delete;
    TempResources& operator=(const TempResources&) = delete;

    // Writes a resource ("res/xml/bagProp.json") below the folder.
    void Write(const std::string& name, const std::string& text) const {
        // A failed ASSERT leaves only this function; the calling test carries on.
        ASSERT_TRUE(base::FileUtils::WriteText(m_root + "/" + name, text)) << name;
    }
    void Remove(const std::string& name) const {
        std::error_code ignored;
        std::filesystem::remove(m_root + "/" + name, ignored);
    }
    const std::string& Root() const { return m_root; }

private:
    std::vector<std::string> m_saved;
    std::string m_root;
};

class LogCatcher {
public:
    LogCatcher() {
        base::Log::SetSink([this](base::LogLevel level, const std::string& line) {
            // Lower levels are dropped, so an empty All() means no warning or error was logged.
            if (level >= base::LogLevel::Warn) m_lines.push_back(line);
        });
    }
    // The sink holds this object's address and must go before the object does.
    ~LogCatcher() { base::Log::SetSink({}); }
    bool Has(const std::string& part) const {
        for (const auto& line : m_lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    std::string All() const {
        std::string all;
        for (const auto& line : m_lines) all += line + "\n";
        return all;
    }
    void Clear() { m_lines.clear(); }

private:
    std::vector<std::string> m_lines;
};
