/*
 * Builds one alert at a time under a parent node. The static show clears the parent's previous
 * alert, attaches a new layer and hands over to the builder for its type. The box and the spinner
 * are placed at the screen's centre, wherever the parent lies, while the short tip uses the
 * caller's position.
 */
#include "Global/AlertLayer.h"

#include <cstdio>
#include <vector>

#include "Engine/Actions.h"
#include "Engine/Director.h"
#include "Engine/Label.h"
#include "Engine/NineSlice.h"
#include "Engine/Sprite.h"
#include "Global/SceneTags.h"

namespace {

constexpr engine::Color3 kAlertInk{255, 253, 221};
constexpr float kBoxFontSize = 30;
constexpr engine::Size kBoxTextArea{500, 90};
// In the box picture's own space: 90 high and hung from its top-left corner, the text runs from y
// 100 down to y 10.
constexpr engine::Vec2 kBoxTextTopLeft{11.5f, 100};
constexpr engine::Vec2 kBoxFigureAt{260, 207};
constexpr float kBoxFigureFrame = 0.2f;
constexpr float kWaitingFrameTime = 0.2f;
constexpr float kTipFontSize = 26;
// Added to the whole width, not to each side: text 100 wide gets a strip 130 wide.
constexpr float kTipPadding = 30;
constexpr float kTipHeight = 32;
// The strip's picture is 86 x 32 with a stretchable middle from x 20, 46 wide.
constexpr engine::Insets kTipInsets{20, 0, 20, 0};
constexpr float kTipFadeIn = 1;

// Numbers start at 1, so a count of 6 gives 1.png to 6.png. The pattern must hold exactly one int
// conversion, and names are cut at 127 characters.
std::vector<std::string> NumberedFrames(const char* pattern, const int count) {
    std::vector<std::string> frames;
    for (int i = 1; i <= count; ++i) {
        char name[128];
        std::snprintf(name, sizeof name, pattern, i);
        frames.emplace_back(name);
    }
    return frames;
}

}  // namespace

AlertLayer* AlertLayer::show(engine::Node* const parent, const std::string& text, const int type,
                             const engine::Vec2 position) {
    if (parent == nullptr) return nullptr;
    // Done before the type is checked, so an unknown type still takes the old alert away.
    parent->removeChildByTag(kTagAlertLayer);
    if (type != ALERT_MESSAGE_BOX && type != ALERT_SHORT_TIP && type != ALERT_WAITING)
        return nullptr;
    auto layer = std::make_shared<AlertLayer>();
    layer->m_nType = type;
    layer->m_strText = text;
    // Attached before building, because screenCentre converts through the layer's place in the
    // node tree.
    parent->addChild(layer, kZOrder, kTagAlertLayer);
    switch (type) {
        case ALERT_WAITING:
            layer->buildWaiting();
            break;
        case ALERT_MESSAGE_BOX:
            layer->buildMessageBox();
            break;
        default:
            layer->buildShortTip(position);
            break;
    }
    // The parent keeps the layer alive; the returned pointer is good only until the alert is
    // removed or replaced.
    return layer.get();
}

// Under an unscaled parent shifted 100 to the right, the result's x is 100 smaller, which cancels
// the shift.
engine::Vec2 AlertLayer::screenCentre() const {
    const engine::Size design = engine::Director::kDesignSize;
    return toNodeSpace({design.width / 2, design.height / 2});
}

void AlertLayer::buildWaiting() {
    const auto frames = NumberedFrames(kWaitingFrame, kWaitingFrames);
    auto spinner = engine::Sprite::create(frames.front());
    spinner->setName("spinner");
    spinner->setPosition(screenCentre());
    addChild(spinner);
    spinner->runAction(engine::act::animate(frames, kWaitingFrameTime, 0));
}

void AlertLayer::buildMessageBox() {
    auto box = engine::Sprite::create(kBoxPicture);
    box->setName("box");
    box->setPosition(screenCentre());
    addChild(box);

    auto figure = engine::Sprite::create(kBoxFigure1);
    figure->setName("figure");
    figure->setPosition(kBoxFigureAt);
    box->addChild(figure);
    figure->runAction(engine::act::animate({kBoxFigure1, kBoxFigure2}, kBoxFigureFrame, 0));

    auto label = engine::Label::create(m_strText, kBoxFontSize);
    label->setName("text");
    label->setColor(kAlertInk);
    label->setWrap(true);
    label->setBox(kBoxTextArea);
    label->setVAlign(engine::VAlign::Top);
    label->setAnchor({0, 1});
    label->setPosition(kBoxTextTopLeft);
    box->addChild(label);
}

void AlertLayer::buildShortTip(const engine::Vec2 position) {
    auto label = engine::Label::create(m_strText, kTipFontSize);
    label->setName("text");
    label->setColor(kAlertInk);
    label->setPosition(position);

    // The label is made first because the strip takes its width from the measured text.
    const engine::Size strip{label->size().width + kTipPadding, kTipHeight};
    auto background = engine::NineSlice::create(kTipStrip, kTipInsets, strip);
    background->setName("strip");
    background->setAnchor({0.5f, 0.5f});
    background->setPosition(position);

    for (engine::Node* const node :
         {static_cast<engine::Node*>(background.get()), static_cast<engine::Node*>(label.get())}) {
        // Both start invisible and fade on their own, so strip and text appear together.
        node->setOpacity(0);
        node->runAction(engine::act::fadeIn(kTipFadeIn));
    }
    // The strip is added before the label so that the text is drawn over it.
    addChild(background);
    addChild(label);
}
