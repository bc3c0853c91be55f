#pragma once
// The game settings: music and effects volumes (0 to 100), mute and
// vibration. Every change takes effect at once through the sound manager,
// which keeps it in the settings store; the effects volume plays the click
// when the finger lets go, so the player hears the new level.

#include <memory>

#include "Hall/HallWindow/HallWindow.h"

class VolumeSlider;

class GameSettingsLayer : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/GameSettingsLayer.json";

    static std::shared_ptr<GameSettingsLayer> create();
    GameSettingsLayer();
    const char* kind() const override { return "GameSettingsLayer"; }

    // Shows what the sound manager holds.
    void refresh();
    void setMusicVolume(int nVolume);
    void setEffectsVolume(int nVolume, bool bReleased);
    void setMute(bool bMute);
    void setVibrate(bool bVibrate);

    VolumeSlider* musicSlider() const { return m_pMusic; }
    VolumeSlider* effectsSlider() const { return m_pEffects; }
    engine::Node* root() const { return m_pRoot; }

private:
    VolumeSlider* placeSlider(const char* holder);

    engine::Node* m_pRoot = nullptr;
    VolumeSlider* m_pMusic = nullptr;
    VolumeSlider* m_pEffects = nullptr;
};
