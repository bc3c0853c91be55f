/*
 * Gives the engine tests a common start and end, plus short helpers for running scenes, stepping
 * time and writing resource files. The director, both caches, the clock and the search paths are
 * shared by the whole process, so they are put back both before and after each test. Files written
 * through the helpers land in the scratch folder, which is the sole search path while a test runs.
 */
#pragma once
// A clean engine for each test: no scenes, timers or cached pictures, manual
// time, resources from a scratch folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Base/Clock.h"
#include "Base/FileUtils.h"
#include "Engine/Director.h"
#include "Engine/FrameCache.h"
#include "Engine/Scene.h"
#include "Engine/TextureCache.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        engine::TextureCache::shared().clear();
        engine::FrameCache::shared().clear();
        base::Clock::UseManual();
        // Process id and test name keep test programs running side by side out of each other's
        // folder.
        m_dir = std::filesystem::temp_directory_path() /
                ("zevad_engine_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        base::FileUtils::SetSearchPaths({m_dir.string()});
    }
    void TearDown() override {
        engine::Director::instance().reset();
        engine::TextureCache::shared().clear();
        engine::FrameCache::shared().clear();
        base::FileUtils::SetSearchPaths({});
        std::filesystem::remove_all(m_dir);
        base::Clock::UseReal();
    }

    engine::Director& director() { return engine::Director::instance(); }

    // Runs a scene and applies it.
    std::shared_ptr<engine::Scene> runScene() {
        auto scene = engine::Scene::create();
        director().runWithScene(scene);
        director().frame(0);
        return scene;
    }

    // Steps the director `frames` times by `dt`.
    void step(const float dt, const int frames = 1) {
        for (int i = 0; i < frames; ++i) director().frame(dt);
    }

    void writeFile(const std::string& name, const std::string& data) {
        const auto path = m_dir / name;
        // Lets names carry folders, such as "Game/a.png".
        std::filesystem::create_directories(path.parent_path());
        // A failed ASSERT leaves only this helper; the test is marked failed but its body goes on.
        ASSERT_TRUE(base::FileUtils::WriteText(path.string(), data));
    }

    // The header of a PNG of the given size (all the engine reads).
    static std::string pngHeader(const uint32_t w, const uint32_t h) {
        std::string s("\x89PNG\r\n\x1a\n", 8);
        // The explicit length keeps the zero bytes; without it the string would end at the first
        // one.
        s += std::string("\0\0\0\x0dIHDR", 8);
        // Width, then height, highest byte first: 400 is written as 00 00 01 90.
        for (const uint32_t v : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8)
                s.push_back(static_cast<char>((v >> shift) & 0xFF));
        s += std::string("\x08\x06\0\0\0", 5);
        return s;
    }
    void writePng(const std::string& name, const uint32_t w, const uint32_t h) {
        writeFile(name, pngHeader(w, h));
    }

    std::filesystem::path m_dir;
};
