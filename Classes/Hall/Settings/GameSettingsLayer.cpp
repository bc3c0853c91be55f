/*
 * Connects two volume sliders and two check boxes to SoundMgr, which holds the actual settings.
 * Each control calls a setter that writes to SoundMgr and then calls refresh(), which reads the
 * values back into all controls and number texts. The layer keeps no copy of the settings, so what
 * it shows is what SoundMgr reports.
 */
#include "Hall/Settings/GameSettingsLayer.h"

#include "Engine/CheckBox.h"
#include "Engine/Text.h"
#include "Global/JUtility.h"
#include "Global/SoundMgr.h"
#include "Hall/Settings/VolumeSlider.h"

std::shared_ptr<GameSettingsLayer> GameSettingsLayer::create() {
    auto layer = std::make_shared<GameSettingsLayer>();
    layer->doShowCurrentLayerAction();
    return layer;
}

GameSettingsLayer::GameSettingsLayer() {
    setDim(kCoverAlpha);
    m_pRoot = loadLayout(kLayout);
    bindClick(m_pRoot, "btnClose", [this] { doHideCurrentLayerAction(); });
    m_pMusic = placeSlider("musicBar");
    m_pEffects = placeSlider("effectsBar");
    // The release flag is ignored for music, so ending that drag plays no click, unlike the
    // effects slider.
    if (m_pMusic != nullptr)
        m_pMusic->setCallback([this](const int value, bool) { setMusicVolume(value); });
    if (m_pEffects != nullptr)
        m_pEffects->setCallback(
            [this](const int value, const bool released) { setEffectsVolume(value, released); });
    for (const char* name : {"chkMute", "chkVibrate"}) {
        auto* const box = m_pRoot->findDeep<engine::CheckBox>(name);
        if (box == nullptr) continue;
        box->setTouchEnabled(true);
        // The fourth letter tells the boxes apart: 'M' in "chkMute", 'V' in "chkVibrate". The
        // handler captures this flag and needs no name later.
        const bool mute = name[3] == 'M';
        box->setEventHandler([this, mute](engine::Widget& widget, engine::WidgetEvent) {
            const bool on = static_cast<engine::CheckBox&>(widget).isSelected();
            mute ? setMute(on) : setVibrate(on);
        });
    }
    const std::string version = JUtility::getVersionName();
    SetText(m_pRoot, "txtVersion", version.empty() ? "" : "版本号: " + version);
    refresh();
}

// Puts a slider at the middle of the named holder and names it after it, so "musicBar" gets
// "musicBarSlider". The holder owns the slider; the returned pointer is just for access, and is
// null when the layout has no such holder.
VolumeSlider* GameSettingsLayer::placeSlider(const char* const holder) {
    engine::Node* const place = m_pRoot->findDeep(holder);
    if (place == nullptr) return nullptr;
    auto slider = VolumeSlider::create();
    slider->setName(std::string(holder) + "Slider");
    slider->setPosition(place->size().width / 2, place->size().height / 2);
    place->addChild(slider);
    return slider.get();
}

// Sets all controls, not just the one that changed, because muting also decides whether the
// sliders are enabled.
void GameSettingsLayer::refresh() {
    ISoundMgr* const sound = SoundMgr::getInstance();
    if (m_pMusic != nullptr) m_pMusic->setValue(sound->GetBackgroundMusicVolume());
    if (m_pEffects != nullptr) m_pEffects->setValue(sound->GetEffectsVolume());
    SetText(m_pRoot, "txtMusicValue", std::to_string(sound->GetBackgroundMusicVolume()));
    SetText(m_pRoot, "txtEffectsValue", std::to_string(sound->GetEffectsVolume()));
    if (auto* const mute = m_pRoot->findDeep<engine::CheckBox>("chkMute"))
        mute->setSelected(sound->GetMuteMode());
    if (auto* const vibrate = m_pRoot->findDeep<engine::CheckBox>("chkVibrate"))
        vibrate->setSelected(sound->GetVibrateMode());
    // Muted, the volumes have nothing to set.
    if (m_pMusic != nullptr) m_pMusic->setEnabled(!sound->GetMuteMode());
    if (m_pEffects != nullptr) m_pEffects->setEnabled(!sound->GetMuteMode());
}

void GameSettingsLayer::setMusicVolume(const int nVolume) {
    SoundMgr::getInstance()->setBackgroundMusicVolume(nVolume);
    refresh();
}

void GameSettingsLayer::setEffectsVolume(const int nVolume, const bool bReleased) {
    SoundMgr::getInstance()->SetEffectsVolume(nVolume);
    refresh();
    // Played on release, after the new volume is set, so a drag gives one sample click and not one
    // for each step.
    if (bReleased) playClick();
}

void GameSettingsLayer::setMute(const bool bMute) {
    SoundMgr::getInstance()->SetMuteMode(bMute);
    refresh();
    // The click comes after the mode is stored, so it is requested under the new setting and not
    // the old one.
    playClick();
}

void GameSettingsLayer::setVibrate(const bool bVibrate) {
    SoundMgr::getInstance()->SetVibrateMode(bVibrate);
    refresh();
    playClick();
}
