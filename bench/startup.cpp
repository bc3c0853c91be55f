// From the engine's launch callback to the login screen drawn, with no update
// pending: the script engine and main script, constants, remembered account,
// the welcome screen (its splash animated in virtual time), the network and
// update checks against a local web service, and the login screen's build and
// first frame. Pictures are real files, read as the game reads them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Engine/Director.h"
#include "Engine/FrameCache.h"
#include "Engine/GLView.h"
#include "Engine/MainThreadQueue.h"
#include "Engine/ScriptEngine.h"
#include "Engine/TextureCache.h"
#include "Global/AppGlobals.h"
#include "Global/SceneTags.h"
#include "Hall/AppInitialize.h"
#include "Hall/HallGlobals.h"
#include "Support/TestWebService.h"

namespace {

void StartToLogin(benchmark::State& state) {
    base::Log::SetLevel(base::LogLevel::Error);
    TestWebService service;
    service.SetAnswer("check_update", R"({"action":"check_update","result":0})");
    const std::string dir = (std::filesystem::temp_directory_path() /
                             ("zevad-bench-start-" + std::to_string(::getpid())))
                                .string();
    base::FileUtils::SetWritablePath(dir + "/writable/");
    base::SettingsStore::SetSharedPath(dir + "/settings.txt");
    engine::Director& director = engine::Director::instance();
    for (auto _ : state) {
        state.PauseTiming();
        director.reset();
        engine::TextureCache::shared().clear();
        engine::FrameCache::shared().clear();
        engine::GLView::destroy();
        engine::ScriptEngine::reset();
        base::FileUtils::SetSearchPaths(
            {ZEVAD_ART_DIR, std::string(ZEVAD_SOURCE_DIR) + "/res", ZEVAD_SOURCE_DIR});
        SetHallText(g_szHomePage, service.Root().c_str());
        state.ResumeTiming();

        AppInitialize::applicationDidFinishLaunching();
        for (int i = 0; i < 31; ++i) director.frame(0.1f);  // the splash, 3 s of its time
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (director.runningScene() == nullptr ||
               director.runningScene()->tag() != kTagLoginScene) {
            if (std::chrono::steady_clock::now() > limit) {
                state.SkipWithError("the login screen never came");
                break;
            }
            if (engine::MainThreadQueue::shared().pending() == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            director.frame(0);
        }
        director.frame(0);  // the login screen's first frame
        benchmark::DoNotOptimize(director.headless().records().size());
    }
    director.reset();
    engine::ScriptEngine::reset();
    std::filesystem::remove_all(dir);
}

BENCHMARK(StartToLogin)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
