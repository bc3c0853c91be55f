/*
 * Turns the finger's position into a number from 0 to 100 and draws it as a filled bar with a
 * thumb. Press, drag and release all run through follow, which asks valueAt for the number, has
 * setValue clamp, store and draw it, and then tells the callback. A call to setValue from outside
 * skips the callback, so putting in a stored volume causes no report.
 */
#include "Hall/Settings/VolumeSlider.h"

#include <algorithm>
#include <cmath>

#include "Engine/LoadingBar.h"
#include "Engine/Sprite.h"

std::shared_ptr<VolumeSlider> VolumeSlider::create() {
    return std::make_shared<VolumeSlider>();
}

VolumeSlider::VolumeSlider() {
    setSize(kSize);
    setAnchor({0.5f, 0.5f});
    const engine::Vec2 middle{kSize.width / 2, kSize.height / 2};
    auto track = engine::Sprite::create(kTrack);
    track->setPosition(middle);
    addChild(track);
    auto fill = engine::LoadingBar::create(kFill, 0);
    fill->setPosition(middle);
    m_pFill = fill.get();
    addChild(fill);
    auto thumb = engine::Sprite::create(kThumb);
    m_pThumb = thumb.get();
    addChild(thumb, 1);
    addTouchListener(engine::TouchListener::make(
        [this](const engine::Touch& touch) {
            if (!m_bEnabled || !isVisibleInTree()) return false;
            const engine::Vec2 at = toNodeSpace(touch.location);
            // The accepted area reaches 15 points past each end and 30 above and below, so the
            // thumb can still be caught at 0 and 100.
            const bool near = at.x >= -kGrip / 2 && at.x <= kSize.width + kGrip / 2 &&
                              at.y >= -kGrip && at.y <= kSize.height + kGrip;
            if (near) follow(touch.location, false);
            return near;
        },
        [this](const engine::Touch& touch) { follow(touch.location, false); },
        [this](const engine::Touch& touch) { follow(touch.location, true); }, true));
    setValue(0);
}

int VolumeSlider::valueAt(const engine::Vec2 world) const {
    const float x = toNodeSpace(world).x;
    // Rounds to the nearest step: x 150 of 400 gives 37.5, so 38. A finger past either end stays
    // at 0 or 100.
    return static_cast<int>(std::lround(std::clamp(x / kSize.width, 0.0f, 1.0f) * 100));
}

void VolumeSlider::setValue(const int nValue) {
    m_nValue = std::clamp(nValue, 0, 100);
    if (m_pFill != nullptr) m_pFill->setPercent(static_cast<float>(m_nValue));
    if (m_pThumb != nullptr)
        m_pThumb->setPosition(kSize.width * m_nValue / 100.0f, kSize.height / 2);
}

void VolumeSlider::setEnabled(const bool bEnabled) {
    m_bEnabled = bEnabled;
    setOpacity(bEnabled ? 255 : 128);
}

void VolumeSlider::follow(const engine::Vec2 world, const bool bReleased) {
    const int value = valueAt(world);
    const bool changed = value != m_nValue;
    setValue(value);
    // A press that leaves the value as it was is silent; a release is reported even then.
    if (m_callback && (changed || bReleased)) m_callback(m_nValue, bReleased);
}
