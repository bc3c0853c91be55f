#pragma once
// The game's one sound manager: the player's sound settings (kept in the settings
// store), the hall and table music with the table's two moods, and effects.
// While muted nothing is played, paused or resumed; stopping still works, so that
// a track the player left behind is never resumed later in the wrong place.
// Main thread only.

#include <memory>
#include <string>

#include "Global/ISoundMgr.h"

namespace base {
class SettingsStore;
}
namespace engine {
class AudioPlayer;
}

class SoundMgr final : public ISoundMgr {
public:
    static constexpr const char* kKeyMute = "Sound_MuteMode";
    static constexpr const char* kKeyVibrate = "Vibrate_EnableMode";
    static constexpr const char* kKeyMusicVolume = "SoundVolume_Background";
    static constexpr const char* kKeyEffectsVolume = "SoundVolume_Effects";
    static constexpr int kDefaultMusicVolume = 70;
    static constexpr int kDefaultEffectsVolume = 80;
    static constexpr float kTableMusicScale = 0.7f;
    static constexpr size_t kMaxEffectName = 256;

    // The process-wide manager on the shared settings store. Its player is the
    // one handed to useSharedPlayer, else one made on first use with the SDL2
    // backend and the file search paths.
    static ISoundMgr* getInstance();
    // Hands the process-wide manager its player (tests, headless programs); when
    // the manager exists already it moves to the new player and applies its
    // volumes to it.
    static void useSharedPlayer(std::shared_ptr<engine::AudioPlayer> player);

    // Reads the settings at once (init).
    SoundMgr(std::shared_ptr<engine::AudioPlayer> player, base::SettingsStore& store);

    void init() override;
    int GetBackgroundMusicVolume() const override { return m_nMusicVolume; }
    void setBackgroundMusicVolume(int volume) override;
    int GetEffectsVolume() const override { return m_nEffectsVolume; }
    void SetEffectsVolume(int volume) override;
    bool GetMuteMode() const override { return m_bMute; }
    void SetMuteMode(bool mute) override;
    bool GetVibrateMode() const override { return m_bVibrate; }
    void SetVibrateMode(bool vibrate) override;
    void doPauseSound() override;
    void doResumeSound() override;
    void doStopSound() override;
    void preloadBackgroundMusic() override;
    void doPlayBackgroundMusic(AudioSwitchGameEmotion track) override;
    void doStopBackGroundMusic() override;
    bool isBackgroundMusicPlaying() const override;
    void doPlayEffect(const char* name) override;
    AudioSwitchSceneMode GetSceneMode() const override { return m_eSceneMode; }
    void doShiftSceneModeSwitch(AudioSwitchSceneMode mode) override;
    void setAudioSwitchGameBackground(AudioSwitchGameEmotion track) override {
        m_eBackground = track;
    }
    AudioSwitchGameEmotion getAudioSwitchGameBackground() const { return m_eBackground; }
    bool getCardLessFlag() const override { return m_bCardLess; }
    void setCardLessFlag(bool cardLess) override { m_bCardLess = cardLess; }

    void setPlayer(std::shared_ptr<engine::AudioPlayer> player);
    // "audio/mp3/System/bgGame<n>.mp3" and "audio/mp3/<name>.mp3".
    static std::string trackPath(int track);
    static std::string effectPath(const std::string& name);

private:
    void applyMusicVolume();
    void applyEffectsVolume();

    std::shared_ptr<engine::AudioPlayer> m_player;
    base::SettingsStore& m_store;
    bool m_bMute = false;
    bool m_bVibrate = true;
    int m_nMusicVolume = kDefaultMusicVolume;
    int m_nEffectsVolume = kDefaultEffectsVolume;
    AudioSwitchSceneMode m_eSceneMode = AudioSwitchSceneModeHall;
    AudioSwitchGameEmotion m_eBackground = AudioSwitchGameEmotionNormal;
    bool m_bCardLess = false;
};
