#pragma once
// The hall's scrolling banner: a strip of 1246 x 31 with the marquee picture
// behind a window from x 235 to x 1050 (the node's own space, the strip from
// x 0), in which one yellow text at a time enters at x 1050 and moves left at
// 200 points a second. When a text's right end has passed x 235 the next text
// is taken from the source (the hall store's banner rotation) and starts 3 s
// later; with none, the banner waits and asks again every frame.

#include <functional>
#include <memory>
#include <string>

#include "Engine/Node.h"

namespace engine {
class Label;
}

class ScrollString : public engine::Node {
public:
    static constexpr engine::Size kStrip{1246, 31};
    static constexpr float kWindowLeft = 235;
    static constexpr float kWindowRight = 1050;
    static constexpr float kSpeed = 200;  // points per second
    static constexpr float kGap = 3;      // seconds between two texts
    static constexpr float kFontSize = 24;
    static constexpr engine::Color3 kInk{255, 255, 0};
    static constexpr const char* kBackground = "res/public/sprMarqueeBg.png";
    static constexpr size_t kMaxTextChars = 512;

    using Source = std::function<std::string()>;

    // The banner on the hall store's rotation.
    static std::shared_ptr<ScrollString> create();
    // A whole scene holding a banner at (17, 649) (for the scripts).
    static engine::NodePtr createScene();
    ScrollString();
    const char* kind() const override { return "ScrollString"; }

    void setSource(Source source) { m_source = std::move(source); }
    // Shows this text now (the one rolling is dropped).
    void setRoolString(const std::string& text);
    // Starts rolling when idle: the next text of the source, or waiting for one.
    void startRoolString();
    // Ends the rolling text and takes the next one at once.
    void startNextRollString();

    bool isRolling() const { return m_state == State::Rolling; }
    bool isWaiting() const { return m_state == State::Waiting; }
    const std::string& currentText() const;
    // The rolling text's left end, in the banner's space.
    float textX() const;
    engine::Label* label() const { return m_pLabel; }

private:
    enum class State { Stopped, Rolling, Gap, Waiting };
    void update(float dt) override;
    void roll(const std::string& text);
    void textPassed();

    Source m_source;
    engine::Label* m_pLabel = nullptr;
    engine::Node* m_pWindow = nullptr;
    State m_state = State::Stopped;
};
