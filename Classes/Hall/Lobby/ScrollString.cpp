/*
 * Runs a one-line marquee as a small state machine driven by update. Rolling moves the label left
 * until it has left the window; textPassed then asks the source for the next text and either waits
 * out a gap on a timer or goes to Waiting, where each frame asks again. The roll method is the one
 * place that puts a text on screen.
 */
#include "Hall/Lobby/ScrollString.h"

#include "Engine/ClipNode.h"
#include "Engine/Label.h"
#include "Engine/Scene.h"
#include "Engine/Sprite.h"
#include "Engine/Utf8.h"
#include "Hall/HallDataManager.h"

namespace {

constexpr engine::Vec2 kScenePosition{17, 649};

}  // namespace

std::shared_ptr<ScrollString> ScrollString::create() {
    return std::make_shared<ScrollString>();
}

engine::NodePtr ScrollString::createScene() {
    auto scene = engine::Scene::create();
    auto banner = create();
    banner->setPosition(kScenePosition);
    scene->addChild(banner);
    banner->startRoolString();
    return scene;
}

ScrollString::ScrollString()
    : m_source([] { return HallDataManager::getInstance()->getOneBroadcast(); }) {
    setName("ScrollString");
    setSize(kStrip);
    setAnchor({0, 0.5f});
    auto background = engine::Sprite::create(kBackground);
    background->setAnchor({0, 0});
    background->setPosition(0, 0);
    addChild(background);
    auto window = engine::ClipNode::create({kWindowRight - kWindowLeft, kStrip.height});
    window->setPosition(kWindowLeft, 0);
    m_pWindow = window.get();
    addChild(window, 1);
    auto label = engine::Label::create("", kFontSize);
    label->setColor(kInk);
    label->setAnchor({0, 0.5f});
    label->setVisible(false);
    m_pLabel = label.get();
    window->addChild(label);
    scheduleUpdate();
}

const std::string& ScrollString::currentText() const {
    return m_pLabel->text();
}

// The label lives in the clip window's space, so the window's offset is added back.
float ScrollString::textX() const {
    return m_pLabel->position().x + kWindowLeft;
}

void ScrollString::setRoolString(const std::string& text) {
    // A pending gap timer would otherwise replace this text when it fires.
    unschedule("next");
    roll(text);
}

void ScrollString::startRoolString() {
    if (m_state != State::Stopped) return;
    const std::string text = m_source ? m_source() : std::string();
    if (text.empty())
        m_state = State::Waiting;
    else
        roll(text);
}

void ScrollString::startNextRollString() {
    unschedule("next");
    m_pLabel->setVisible(false);
    // startRoolString acts only in Stopped, so the state must be reset first.
    m_state = State::Stopped;
    startRoolString();
}

void ScrollString::roll(const std::string& text) {
    m_pLabel->setText(engine::utf8::prefix(text, kMaxTextChars));
    // Starts just outside the window: x 815 in its space, 1050 in the banner's.
    m_pLabel->setPosition(kWindowRight - kWindowLeft, kStrip.height / 2);
    m_pLabel->setVisible(true);
    m_state = State::Rolling;
}

void ScrollString::textPassed() {
    m_pLabel->setVisible(false);
    const std::string next = m_source ? m_source() : std::string();
    if (next.empty()) {
        m_state = State::Waiting;
        return;
    }
    m_state = State::Gap;
    // The next text is fetched before the gap and captured by value; later changes to the source
    // don't affect it.
    scheduleOnce("next", kGap, [this, next](float) { roll(next); });
}

void ScrollString::update(const float dt) {
    switch (m_state) {
        case State::Rolling: {
            const float x = m_pLabel->position().x - kSpeed * dt;
            m_pLabel->setPosition(x, m_pLabel->position().y);
            // A text 185 wide travels 815 + 185 = 1000 points, which takes 5 s.
            if (x + m_pLabel->size().width < 0) textPassed();
            break;
        }
        case State::Waiting: {
            const std::string text = m_source ? m_source() : std::string();
            if (!text.empty()) roll(text);
            break;
        }
        // Stopped stays idle; Gap is ended by its timer.
        default:
            break;
    }
}
