#pragma once
// What runs when the engine hands control to the game: the script engine and
// its bindings, the main script and the values it is handed, the bundle
// constants, the search paths (the download folder first), the game
// constants, the remembered account, the view and the first scene; and what
// the game does when it goes to the background and comes back.
//
// Each step names itself to an observer when one is set, so that the order
// can be followed (tests, the start-up log).

#include <functional>
#include <string>

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class AppInitialize {
public:
    static constexpr const char* kMainScript = "src/main.lua";
    static constexpr const char* kViewName = "Korvane";

    using StepObserver = std::function<void(const std::string& step)>;
    static void setStepObserver(StepObserver observer);

    // The engine's callbacks.
    static GLContextAttrs glContextAttributes() { return {}; }
    static bool applicationDidFinishLaunching();
    static void applicationDidEnterBackground();
    static void applicationWillEnterForeground();

    static bool InitializeData();
    static bool InitializeApp();

    // The main script to run: the downloaded one only when the downloaded
    // manifest's signature and the file's hash check out, else the packaged one.
    static std::string mainScriptPath();
    // The download folder goes first on the search path only when what it
    // holds came with a manifest whose signature checks out (or it holds none).
    static bool downloadsTrusted();

private:
    static void startScripts();
    static void step(const char* name);
};
