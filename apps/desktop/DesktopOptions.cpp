#include "DesktopOptions.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace desktop {
namespace {

bool number(const char* text, const long low, const long high, long& out) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

}  // namespace

const char* DesktopOptions::usage() {
    return "usage: zevad [options]\n"
           "  --screenshot FILE  render, write the frame to FILE (PNG) and exit\n"
           "  --frames N         frames to render before the screenshot (default 3)\n"
           "  --seed S           seed of the robots and the deal (default 1)\n"
           "  --offline ROOM     straight to an offline table: wild (0) or classic (1)\n"
           "  --server HOST:PORT play online against a room server (dotted IPv4 host)\n"
           "  --user ID          user id to log on with online (default 1)\n"
           "  --settings FILE    the settings file (default zevad-settings.txt)\n"
           "  --size WxH         window size in pixels (default 1280x800)\n"
           "  --tap X,Y          tap the design point X,Y after the first frame (may repeat)\n"
           "  --swipe X1,Y1,X2,Y2  swipe between two design points after the taps (may repeat)\n"
           "  --touch-frame N    frame at which the taps and swipes happen (default 1)\n"
           "  --window-shot S    open the window, after S seconds write --screenshot and quit\n"
           "  --res DIR          also look for resources in DIR (may repeat)\n"
           "  --help             this text\n"
           "Without --offline or --server the offline room choice opens.\n"
           "In the window: the mouse is the finger, Escape is the back key.\n";
}

bool DesktopOptions::parse(const int argc, const char* const* argv, DesktopOptions& out,
                           std::string& error) {
    out = DesktopOptions{};
    const auto fail = [&error](const std::string& why) {
        error = why;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* const value = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--screenshot") {
            if (value == nullptr || *value == '\0') return fail("--screenshot needs a file");
            out.screenshot = value;
            ++i;
        } else if (arg == "--frames") {
            if (!number(value, 1, kMaxFrames, n))
                return fail("--frames needs a number from 1 to 100000");
            out.frames = static_cast<int>(n);
            ++i;
        } else if (arg == "--seed") {
            if (!number(value, LONG_MIN, LONG_MAX, n)) return fail("--seed needs a number");
            out.seed = n;
            ++i;
        } else if (arg == "--size") {
            const std::string size = value != nullptr ? value : "";
            const size_t x = size.find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !number(size.substr(0, x).c_str(), 64, 8192, w) ||
                !number(size.substr(x + 1).c_str(), 64, 8192, h))
                return fail("--size needs WxH, each from 64 to 8192");
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
            ++i;
        } else if (arg == "--tap") {
            const std::string at = value != nullptr ? value : "";
            const size_t comma = at.find(',');
            long x = 0, y = 0;
            if (comma == std::string::npos || !number(at.substr(0, comma).c_str(), 0, 1280, x) ||
                !number(at.substr(comma + 1).c_str(), 0, 800, y))
                return fail("--tap needs X,Y inside 1280 x 800");
            out.taps.emplace_back(static_cast<float>(x), static_cast<float>(y));
            ++i;
        } else if (arg == "--swipe") {
            std::string rest = value != nullptr ? value : "";
            long v[4] = {0, 0, 0, 0};
            bool ok = true;
            for (int k = 0; k < 4 && ok; ++k) {
                const size_t comma = k < 3 ? rest.find(',') : rest.size();
                ok = comma != std::string::npos &&
                     number(rest.substr(0, comma).c_str(), 0, k % 2 == 0 ? 1280 : 800, v[k]);
                if (ok && k < 3) rest = rest.substr(comma + 1);
            }
            if (!ok) return fail("--swipe needs X1,Y1,X2,Y2 inside 1280 x 800");
            out.swipes.push_back({{static_cast<float>(v[0]), static_cast<float>(v[1])},
                                  {static_cast<float>(v[2]), static_cast<float>(v[3])}});
            ++i;
        } else if (arg == "--touch-frame") {
            if (!number(value, 0, kMaxFrames, n))
                return fail("--touch-frame needs a number from 0 to 100000");
            out.touchFrame = static_cast<int>(n);
            ++i;
        } else if (arg == "--window-shot") {
            if (!number(value, 1, 3600, n))
                return fail("--window-shot needs seconds from 1 to 3600");
            out.windowShot = static_cast<int>(n);
            ++i;
        } else if (arg == "--offline") {
            const std::string room = value != nullptr ? value : "";
            if (room == "wild" || room == "0")
                out.room = 0;
            else if (room == "classic" || room == "1")
                out.room = 1;
            else
                return fail("--offline needs a room: wild (0) or classic (1)");
            ++i;
        } else if (arg == "--server") {
            const std::string at = value != nullptr ? value : "";
            const size_t colon = at.rfind(':');
            long port = 0;
            unsigned a = 0, b = 0, c = 0, d = 0;
            char tail = 0;
            const std::string host = colon == std::string::npos ? "" : at.substr(0, colon);
            if (colon == std::string::npos ||
                std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 ||
                b > 255 || c > 255 || d > 255 ||
                !number(at.substr(colon + 1).c_str(), 1, 65535, port))
                return fail("--server needs HOST:PORT with a dotted IPv4 host and a port 1-65535");
            out.server = at;
            ++i;
        } else if (arg == "--user") {
            if (!number(value, 1, 2147483647, n)) return fail("--user needs a number from 1");
            out.user = n;
            ++i;
        } else if (arg == "--settings") {
            if (value == nullptr || *value == '\0') return fail("--settings needs a file");
            out.settings = value;
            ++i;
        } else if (arg == "--res") {
            if (value == nullptr || *value == '\0') return fail("--res needs a folder");
            out.resources.push_back(value);
            ++i;
        } else {
            return fail("unknown option " + arg);
        }
    }
    return true;
}

}  // namespace desktop
