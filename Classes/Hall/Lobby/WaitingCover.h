#pragma once
// The hall's waiting cover: a dimmed layer that swallows every touch (tag
// -5000) with the waiting spinner on it, laid over a screen while one of its
// web requests runs. Every cover ends: its answer takes it away, and when no
// answer comes in time the cover times out by itself, calling the screen's
// handler (which says what went wrong). The timer lives on the cover, so a
// cover taken away never times out later.

#include <functional>
#include <string>

namespace engine {
class Node;
}

class WaitingCover {
public:
    // Longer than the web client's own time-outs (15 s to connect, 30 s to read):
    // a transfer that fails is reported first, with its own message.
    static constexpr float kTimeoutSeconds = 50;
    static constexpr int kDimAlpha = 100;
    static constexpr int kZOrder = 500;
    static constexpr const char* kTimerKey = "waitingCoverTimeout";
    static constexpr const char* kName = "WaitingCover";

    // Replaces the parent's cover with a new one; `onTimeout` runs (with the
    // cover already gone) when it has been shown for `timeout` seconds.
    static void add(engine::Node* parent, std::function<void()> onTimeout,
                    float timeout = kTimeoutSeconds);
    // Takes away whatever lies under tag -5000; true when something was there.
    static bool remove(engine::Node* parent);
    // A waiting cover (with its spinner) is there.
    static bool isShown(const engine::Node* parent);
};
