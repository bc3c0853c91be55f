/*
 * Declares each option with its help text and the field or callback that receives it, then lets
 * the command-line reader run over the arguments. Callbacks return an empty string when they
 * accept a value, or the end of a sentence saying why it is refused. Each one checks the whole
 * value before writing to the result, so a refused value leaves its field unchanged. The two
 * helpers below do the range checks for values made of several numbers.
 */
#include "DesktopOptions.h"

#include <climits>
#include <cstdio>

namespace desktop {
namespace {

bool number(const std::string& text, const long low, const long high, long& out) {
    int64_t value = 0;
    // ReadInteger answers with a complaint, so an empty text means success; on failure out keeps
    // its old value.
    if (!base::CommandLine::ReadInteger(text, low, high, value).empty()) return false;
    out = static_cast<long>(value);
    return true;
}

// Whole numbers separated by commas, each within its bounds.
bool numbers(const std::string& text, const std::vector<std::pair<long, long>>& bounds,
             std::vector<long>& out) {
    out.clear();
    size_t from = 0;
    for (size_t k = 0; k < bounds.size(); ++k) {
        // The last part runs to the end of the text instead of looking for a comma. For "10,20"
        // the first round finds the comma at 2 and reads "10", and the second reads from 3 to the
        // end, "20". A surplus comma therefore lands inside the last part and is judged by
        // number().
        const size_t comma = k + 1 < bounds.size() ? text.find(',', from) : text.size();
        long value = 0;
        if (comma == std::string::npos ||
            !number(text.substr(from, comma - from), bounds[k].first, bounds[k].second, value))
            return false;
        out.push_back(value);
        // After the last part this points past the end of the text, but the loop stops before it
        // is used.
        from = comma + 1;
    }
    return true;
}

}  // namespace

bool DesktopOptions::parse(const int argc, const char* const* argv, DesktopOptions& out,
                           int& exitCode) {
    // Starts from the defaults in the struct, so nothing from an earlier parse survives and an
    // option not given keeps its default.
    out = DesktopOptions{};
    base::CommandLine line("zevad", "[OPTIONS]", "The game in a window.");
    line.Text("--screenshot", "FILE", "render, write the frame to FILE (PNG) and exit",
              out.screenshot)
        .Integer("--frames", "N", "frames to render before the screenshot (default 3)", 1,
                 kMaxFrames, out.frames)
        .Integer("--seed", "S", "seed of the robots and the deal (default 1)", LONG_MIN, LONG_MAX,
                 out.seed)
        .Option("--size", "WxH", "window size in pixels (default 1280x800)",
                [&out](const std::string& text) {
                    const size_t x = text.find('x');
                    long w = 0, h = 0;
                    // The missing x is tested first: with npos, x + 1 would wrap to 0 and the
                    // whole text would be read as the height. For "1280x800" x is 4, giving 1280
                    // and 800.
                    if (x == std::string::npos || !number(text.substr(0, x), 64, 8192, w) ||
                        !number(text.substr(x + 1), 64, 8192, h))
                        return std::string("is not WxH, each from 64 to 8192");
                    out.width = static_cast<int>(w);
                    out.height = static_cast<int>(h);
                    return std::string();
                })
        .Option("--tap", "X,Y", "tap the design point X,Y at the touch frame (may repeat)",
                [&out](const std::string& text) {
                    std::vector<long> v;
                    // Both ends are inclusive, so the point 1280,800 is accepted. numbers()
                    // succeeds only with one value per bound, which makes v[0] and v[1] valid
                    // below.
                    if (!numbers(text, {{0, 1280}, {0, 800}}, v))
                        return std::string("is not X,Y inside 1280 x 800");
                    out.taps.emplace_back(static_cast<float>(v[0]), static_cast<float>(v[1]));
                    return std::string();
                })
        .Option("--swipe", "X1,Y1,X2,Y2",
                "swipe between two design points after the taps (may repeat)",
                [&out](const std::string& text) {
                    std::vector<long> v;
                    // The bounds alternate x and y, in the order in which the four values are
                    // paired into start and end.
                    if (!numbers(text, {{0, 1280}, {0, 800}, {0, 1280}, {0, 800}}, v))
                        return std::string("is not X1,Y1,X2,Y2 inside 1280 x 800");
                    out.swipes.push_back({{static_cast<float>(v[0]), static_cast<float>(v[1])},
                                          {static_cast<float>(v[2]), static_cast<float>(v[3])}});
                    return std::string();
                })
        .Integer("--touch-frame", "N", "frame at which the taps and swipes happen (default 1)", 0,
                 kMaxFrames, out.touchFrame)
        .Integer("--window-shot", "S",
                 "open the window, after S seconds write --screenshot and quit", 1, 3600,
                 out.windowShot)
        .Option("--offline", "ROOM", "straight to an offline table: wild (0) or classic (1)",
                [&out](const std::string& text) {
                    // Room numbers are what FirstScene() tests: 0 or more opens an offline table,
                    // while the default of -1 leaves the choice to the player.
                    if (text == "wild" || text == "0")
                        out.room = 0;
                    else if (text == "classic" || text == "1")
                        out.room = 1;
                    else
                        return std::string("is not a room: wild (0) or classic (1)");
                    return std::string();
                })
        .Option("--server", "HOST:PORT", "play online against a room server (dotted IPv4 host)",
                [&out](const std::string& text) {
                    const size_t colon = text.rfind(':');
                    long port = 0;
                    unsigned a = 0, b = 0, c = 0, d = 0;
                    // Catches anything after the fourth number: sscanf then returns 5 instead of
                    // 4, and the host is refused.
                    char tail = 0;
                    const std::string host =
                        colon == std::string::npos ? "" : text.substr(0, colon);
                    // The order matters: the four numbers are compared with 255 only once sscanf
                    // has filled them all, and the port is read only when a colon was found.
                    if (colon == std::string::npos ||
                        std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 ||
                        a > 255 || b > 255 || c > 255 || d > 255 ||
                        !number(text.substr(colon + 1), 1, 65535, port))
                        return std::string(
                            "is not HOST:PORT with a dotted IPv4 host and a port 1-65535");
                    // Kept as one text; FirstScene() splits it again at the last colon, the same
                    // one used here.
                    out.server = text;
                    return std::string();
                })
        .Integer("--user", "ID", "user id to log on with online (default 1)", 1, 2147483647,
                 out.user)
        .Text("--settings", "FILE", "the settings file (default zevad-settings.txt)", out.settings)
        .Option("--web", "URL", "the web service's root (default the built-in one)",
                [&out](const std::string& text) {
                    // rfind with position 0 can match only at the start, so this is a prefix test.
                    // The length limit lets through at most 63 bytes.
                    if ((text.rfind("http://", 0) != 0 && text.rfind("https://", 0) != 0) ||
                        text.size() >= 64)
                        return std::string("is not an http or https URL shorter than 64 bytes");
                    out.web = text;
                    return std::string();
                })
        .Option("--res", "DIR", "also look for resources in DIR (may repeat)",
                [&out](const std::string& text) {
                    if (text.empty()) return std::string("is empty");
                    // Appended in the order given, so repeated options keep their order.
                    out.resources.push_back(text);
                    return std::string();
                })
        .Notes(
            "Without --offline or --server the game starts as on the phone: the welcome\n"
            "screen, the login (or, without a network, the offline room choice), the hall.\n"
            "In the window: the mouse is the finger, Escape is the back key.")
        .ExitCodes({{0, "the window was closed, or the screenshot written"},
                    {1, "the window could not be opened or the screenshot not written"},
                    {2, "bad arguments"},
                    {kExitNoDisplay, "no display to open a window on"}});
    // The calls above only describe the options; the arguments are read here, and exitCode is
    // meaningful when this returns false.
    return line.Read(argc, argv, exitCode);
}

}  // namespace desktop
