// zevad: the game in a window: the offline room choice and the table against
// the robots, or an online table against a room server.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "DesktopGame.h"
#include "DesktopOptions.h"
#include "Engine/Director.h"
#include "Engine/Sdl/SdlDrawSink.h"
#include "Engine/Sdl/SdlTextMetrics.h"
#include "Engine/Sdl/SdlWindow.h"
#include "Engine/TextMetrics.h"
#include "Engine/TextureCache.h"
#include "Global/AppGlobals.h"
#include "Global/Desktop/DesktopHost.h"
#include "Hall/AppInitialize.h"
#include "Hall/HallGlobals.h"

namespace {

constexpr float kScreenshotFrameTime = 1.0f / 60.0f;
constexpr Uint32 kFrameMs = 16;

bool HasEnv(const char* name) {
    const char* const value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

bool HasDisplay() {
    return HasEnv("DISPLAY") || HasEnv("WAYLAND_DISPLAY") || HasEnv("SDL_VIDEODRIVER");
}

void SetSearchPaths(const desktop::DesktopOptions& options) {
    std::vector<std::string> paths = options.resources;
    paths.push_back(ZEVAD_ART_DIR);    // the pictures drawn at build time
    paths.push_back(ZEVAD_SOUND_DIR);  // the sounds made at build time
    paths.push_back(ZEVAD_RES_DIR);    // layouts and configuration of the source tree
    paths.push_back(ZEVAD_APP_DIR);    // the folder holding res/: "res/xml/..." names
    base::FileUtils::SetSearchPaths(paths);
}

// Renders the frames, the last one into the PNG. 0 when it was written.
int TakeScreenshot(const desktop::DesktopOptions& options, engine::SdlDrawSink& sink) {
    engine::Director& director = engine::Director::instance();
    for (int i = 0; i < options.frames; ++i) {
        if (i == std::min(options.touchFrame, options.frames - 1)) {
            for (const auto& [x, y] : options.taps) director.tap({x, y});
            for (const auto& [from, to] : options.swipes) {
                director.touchBegan({from.first, from.second});
                director.touchMoved({to.first, to.second});
                director.touchEnded({to.first, to.second});
            }
        }
        if (i + 1 == options.frames) sink.requestScreenshot(options.screenshot);
        director.frame(kScreenshotFrameTime);
        // Pictures load in the background: a screenshot run waits for them, so
        // that the same frame number always shows the same table.
        engine::TextureCache::shared().waitForLoads();
    }
    if (!sink.lastScreenshotOk()) {
        std::fprintf(stderr, "zevad: could not write %s\n", options.screenshot.c_str());
        return 1;
    }
    return 0;
}

// The window until it is closed; with a shot time, until the shot is written.
int RunWindow(engine::SdlWindow& window, engine::SdlDrawSink& sink,
              const desktop::DesktopOptions& options) {
    engine::Director& director = engine::Director::instance();
    const Uint32 opened = SDL_GetTicks();
    bool shotAsked = false;
    while (!director.hasEnded()) {
        if (options.windowShot > 0 && !shotAsked &&
            SDL_GetTicks() - opened >= static_cast<Uint32>(options.windowShot) * 1000) {
            sink.requestScreenshot(options.screenshot);
            shotAsked = true;
        } else if (shotAsked && !sink.screenshotPending()) {
            return sink.lastScreenshotOk() ? 0 : 1;
        }
        const Uint32 start = SDL_GetTicks();
        bool quit = false;
        for (const engine::SdlInputEvent& event : window.pollEvents()) {
            const engine::Vec2 at{event.x, event.y};
            switch (event.kind) {
                case engine::SdlInputEvent::Kind::TouchBegan:
                    director.touchBegan(at);
                    break;
                case engine::SdlInputEvent::Kind::TouchMoved:
                    director.touchMoved(at);
                    break;
                case engine::SdlInputEvent::Kind::TouchEnded:
                    director.touchEnded(at);
                    break;
                case engine::SdlInputEvent::Kind::Back:
                    DesktopHost::onEscape();  // the screen's back key, else the quit question
                    break;
                case engine::SdlInputEvent::Kind::Quit:
                    quit = true;
                    break;
            }
        }
        if (quit) break;
        director.frameFromClock();
        const Uint32 spent = SDL_GetTicks() - start;
        if (spent < kFrameMs) SDL_Delay(kFrameMs - spent);
    }
    return 0;
}

}  // namespace

int main(const int argc, char** argv) {
    desktop::DesktopOptions options;
    if (int nExit = 0; !desktop::DesktopOptions::parse(argc, argv, options, nExit)) return nExit;
    std::string error;
    const bool screenshot = !options.screenshot.empty() && options.windowShot == 0;
    if (options.windowShot > 0 && options.screenshot.empty()) {
        std::fprintf(stderr, "zevad: --window-shot needs --screenshot FILE\n");
        return 2;
    }
    if (!HasDisplay()) {
        if (!screenshot) {
            std::fprintf(stderr,
                         "zevad: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are "
                         "not set).\n"
                         "Run it in a desktop session, or render without one:\n"
                         "  SDL_VIDEODRIVER=offscreen zevad --screenshot table.png\n");
            return desktop::DesktopOptions::kExitNoDisplay;
        }
        setenv("SDL_VIDEODRIVER", "offscreen", 1);  // a screenshot needs no screen
    }
    SetSearchPaths(options);

    engine::SdlWindow::Options windowOptions;
    windowOptions.windowWidth = options.width;
    windowOptions.windowHeight = options.height;
    std::unique_ptr<engine::SdlWindow> window = engine::SdlWindow::open(windowOptions, &error);
    if (window == nullptr) {
        std::fprintf(stderr, "zevad: cannot open the window: %s\n", error.c_str());
        return 1;
    }
    engine::TextMetrics::install(std::make_shared<engine::SdlTextMetrics>(*window));
    engine::SdlDrawSink sink(*window);
    engine::Director& director = engine::Director::instance();
    director.setDrawSink(&sink);

    if (!options.settings.empty()) base::SettingsStore::SetSharedPath(options.settings);
    HostApplication::install(
        std::make_shared<DesktopHost>(base::SettingsStore::Shared(), DesktopHost::thisBuild()));
    // The desktop host takes both payment channels: its question in the window.
    g_nAppConfig |= kAppConfigSmsPay | kAppConfigSdkPay;
    if (options.server.empty() && options.room < 0) {
        // The whole start: scripts, constants, remembered account, welcome screen.
        if (!options.web.empty()) SetHallText(g_szHomePage, options.web.c_str());
        AppInitialize::applicationDidFinishLaunching();
    } else {
        director.runWithScene(desktop::FirstScene(options));
    }

    int status = 0;
    if (screenshot)
        status = TakeScreenshot(options, sink);
    else
        status = RunWindow(*window, sink, options);

    director.reset();
    HostApplication::install(nullptr);
    director.setDrawSink(nullptr);
    engine::TextMetrics::install(nullptr);
    window.reset();
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return status;
}
