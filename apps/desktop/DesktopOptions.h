#pragma once
// The command line of zevad.

#include <string>
#include <utility>
#include <vector>

#include "Base/CommandLine.h"

namespace desktop {

struct DesktopOptions {
    static constexpr int kDefaultFrames = 3;
    static constexpr int kMaxFrames = 100000;
    static constexpr int kExitNoDisplay = 3;

    std::string screenshot;  // write the last frame to this PNG and exit
    int frames = kDefaultFrames;
    long seed = 1;
    int width = 1280, height = 800;
    std::vector<std::pair<float, float>> taps;  // design points tapped at the touch frame
    int touchFrame = 1;                         // frame before which the taps and swipes happen
    int windowShot = 0;  // seconds: the window writes --screenshot, then quits
    // Swipes from (x1, y1) to (x2, y2) in design points, after the taps.
    std::vector<std::pair<std::pair<float, float>, std::pair<float, float>>> swipes;
    std::vector<std::string> resources;  // searched before the built-in folders
    int room = -1;                       // --offline: 0 the wild-card room, 1 the classic one
    std::string server;                  // --server HOST:PORT
    long user = 1;                       // user id for --server
    std::string settings;                // settings file (default: zevad-settings.txt here)
    std::string web;                     // --web URL: the web root

    // Reads the command line; prints the help, the version or why an argument is refused.
    // False with the exit code when the program is not to run.
    static bool parse(int argc, const char* const* argv, DesktopOptions& out, int& exitCode);
};

}  // namespace desktop
