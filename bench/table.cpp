// One frame of the table in the middle of a hand (update and draw): the
// headless backend, and the SDL window under the offscreen driver at
// 1280 x 800. The table is restored from a scene record: a 17-card hand, a
// play on each seat, the bottom cards, the clock running.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <memory>

#include "Base/Clock.h"
#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Engine/AudioPlayer.h"
#include "Engine/Director.h"
#include "Engine/RecordingAudioBackend.h"
#include "Engine/Scene.h"
#include "Engine/Sdl/SdlDrawSink.h"
#include "Engine/Sdl/SdlTextMetrics.h"
#include "Engine/Sdl/SdlWindow.h"
#include "Engine/TextMetrics.h"
#include "Engine/TextureCache.h"
#include "Game/Cards/OutCardLayer.h"
#include "Game/Table/GameTableLayer.h"
#include "Global/SoundMgr.h"

namespace {

// Measures what one Director frame costs on a table restored from a hand-written play record,
// first with the Director's headless records and then with an SDL window as the draw sink. Setup
// prepares paths, settings and sound, MidHand builds the scene and feeds it the record, and the
// loops time nothing but frame calls with a step of 1/60 s. The Director is shared by both
// benchmarks, so each one resets it after its loop. The SDL run has to put its metrics and sink in
// place before MidHand and take them out before its window goes.
void Setup() {
    static bool done = false;
    if (done) return;
    // The library calls a benchmark function several times, for calibration and repetitions, so
    // the steps below are held to once per process.
    done = true;
    base::Log::SetLevel(base::LogLevel::Warn);
    const std::string here = __FILE__;
    // Cuts the source path at its last "/bench/": /src/bench/table.cpp gives /src, under which
    // build and res are then looked up.
    const std::string source = here.substr(0, here.rfind("/bench/"));
    const char* preset = std::getenv("ZEVAD_BENCH_BUILD");
    const std::string build = source + "/build/" + (preset != nullptr ? preset : "release");
    base::FileUtils::SetSearchPaths({build + "/res-gen", source + "/res"});
    base::SettingsStore::SetSharedPath("/tmp/zevad-bench-table-settings.txt");
    auto record = std::make_shared<engine::RecordingAudioBackend::Record>();
    SoundMgr::useSharedPlayer(std::make_shared<engine::AudioPlayer>(
        std::make_unique<engine::RecordingAudioBackend>(record)));
}

// A table in play, restored from its record.
std::shared_ptr<GameTableLayer> MidHand() {
    auto scene = engine::Scene::create();
    auto layer = GameTableLayer::create(nullptr);
    scene->addChild(layer);
    engine::Director::instance().runWithScene(scene);
    engine::Director::instance().frame(0);
    layer->setTableUserChairID(0, 7, 1);
    // The braces zero each field not set below, so the restored table is the same on every run.
    CMD_S_StatusPlay rec{};
    const uint8_t hand[17] = {0x4F, 0x02, 0x12, 0x01, 0x2D, 0x0D, 0x1C, 0x0B, 0x3A,
                              0x09, 0x29, 0x18, 0x07, 0x36, 0x25, 0x14, 0x03};
    std::copy(hand, hand + 17, rec.cbHandCard);
    // The counts go by chair: the 17 bytes copied above match entry 1, the chair that wCurrentUser
    // names too.
    rec.cbHandCardCount[0] = 12;
    rec.cbHandCardCount[1] = 17;
    rec.cbHandCardCount[2] = 9;
    rec.cbBackCard[0] = 0x21;
    rec.cbBackCard[1] = 0x3D;
    rec.cbBackCard[2] = 0x05;
    const uint8_t turn[5] = {0x08, 0x17, 0x26, 0x35, 0x04};
    std::copy(turn, turn + 5, rec.cbTurnCardData);
    // Has to equal the number of bytes copied into cbTurnCardData.
    rec.cbTurnCardCount = 5;
    rec.cbTurnCardType = 8;
    rec.cbTimeOut = 30;
    rec.wLandUser = 0;
    rec.wTurnWiner = 0;
    rec.wCurrentUser = 1;
    rec.dwTotalMultiple = 8;
    rec.lCellScore = 3;
    layer->onSubGameStatus(GAME_STATUS_PLAY, &rec, sizeof rec);
    const uint8_t pair[2] = {0x3C, 0x2C};
    // The record has room for one turn's cards only, so the play of seat 2 is pushed straight onto
    // its layer.
    layer->outLayer(2)->pushOutCard(pair, 2, 0, false, 2);
    // Picture loads are finished first, so that they do not spill into the timed frames.
    engine::TextureCache::shared().waitForLoads();
    for (int i = 0; i < 3; ++i) engine::Director::instance().frame(1.0f / 60);
    return layer;
}

void BM_TableFrameHeadless(benchmark::State& state) {
    Setup();
    base::Clock::UseManual();
    auto layer = MidHand();
    for (auto _ : state) engine::Director::instance().frame(1.0f / 60);
    // Has to be read before the reset below.
    state.counters["records"] = static_cast<double>(engine::Director::instance().headless().records().size());
    engine::Director::instance().reset();
}
BENCHMARK(BM_TableFrameHeadless)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TableFrameSdlOffscreen(benchmark::State& state) {
    Setup();
    // SDL picks its video driver when video starts, so this must come before the window is opened;
    // the 1 overrides a value already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto window = engine::SdlWindow::open({}, &error);
    if (window == nullptr) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::TextMetrics::install(std::make_shared<engine::SdlTextMetrics>(*window));
    engine::SdlDrawSink sink(*window);
    engine::Director::instance().setDrawSink(&sink);
    auto layer = MidHand();
    for (int i = 0; i < 10; ++i) engine::Director::instance().frame(1.0f / 60);  // pictures decoded
    for (auto _ : state) engine::Director::instance().frame(1.0f / 60);
    // The sink and window are locals, while the Director and the text metrics outlive this
    // function. Both must let go of them before the return destroys them.
    engine::Director::instance().reset();
    engine::Director::instance().setDrawSink(nullptr);
    engine::TextMetrics::install(nullptr);
}
BENCHMARK(BM_TableFrameSdlOffscreen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
