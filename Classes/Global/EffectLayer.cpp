/*
 * Gives dialogs a content node that slides in over a dimming layer, and removes the whole layer
 * after the content slides out. Dim layer and content are separate children, so the shade stays
 * put while the content moves. Both slides share one action tag, and m_bHiding turns a second hide
 * into a no-op.
 */
#include "Global/EffectLayer.h"

#include "Engine/Actions.h"
#include "Global/AlertLayer.h"
#include "Global/SceneTags.h"

EffectLayer::EffectLayer()
    : m_dim(engine::ColorLayer::create({0, 0, 0}, 0)), m_content(engine::Node::create()) {
    setBlocksTouches(true);
    setKeyHandler([this](const engine::Key key) {
        if (key != engine::Key::Back || !isVisibleInTree()) return false;
        close();
        return true;
    });
    addChild(m_dim, -1);
    addChild(m_content);
}

void EffectLayer::setDim(const uint8_t nOpacity) {
    m_dim->setOpacity(nOpacity);
}

void EffectLayer::doShowCurrentLayerAction() {
    m_bHiding = false;
    m_content->stopActionByTag(kSlideActionTag);
    m_content->setPosition(0, kSlideDistance);
    m_content->runAction(
        engine::act::sequence({engine::act::easeExpOut(engine::act::moveTo(kSlideSeconds, {0, 0})),
                               engine::act::call([this] { onShowFinished(); })}),
        kSlideActionTag);
}

void EffectLayer::doHideCurrentLayerAction() {
    if (m_bHiding) return;
    m_bHiding = true;
    // Stopping a slide-in halfway also drops its pending onShowFinished call; moveBy then carries
    // on from the current height without a jump.
    m_content->stopActionByTag(kSlideActionTag);
    m_content->runAction(engine::act::moveBy(kSlideSeconds, {0, kSlideDistance}), kSlideActionTag);
    // Runs on the layer itself, timed to match the content's slide.
    runAction(
        engine::act::sequence({engine::act::delay(kSlideSeconds), engine::act::removeSelf()}));
}

void EffectLayer::showErrorInfo(const std::string& text, const engine::Vec2 position) {
    removeChildByTag(kTagModalCover);
    AlertLayer* const alert = AlertLayer::show(this, text, ALERT_SHORT_TIP, position);
    if (alert == nullptr) return;
    alert->runAction(
        engine::act::sequence({engine::act::delay(kErrorSeconds), engine::act::removeSelf()}));
}
