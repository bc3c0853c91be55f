#pragma once
// What screens, the table and the scripts ask of the sound manager. Sounds are
// named by their path below "audio/mp3/" without the extension.

// Where the player is; the table plays the music softer than the hall.
enum AudioSwitchSceneMode : int {
    AudioSwitchSceneModeHall = 1,
    AudioSwitchSceneModeTable = 2,
};

// The table's background tracks ("audio/mp3/System/bgGame%d.mp3").
enum AudioSwitchGameEmotion : int {
    AudioSwitchGameEmotionNone = -1,
    AudioSwitchGameEmotionNormal = 1,  // looped while the hand runs
    AudioSwitchGameEmotionTense = 2,   // played once when the hand gets close
};

class ISoundMgr {
public:
    virtual void init() = 0;
    virtual ~ISoundMgr() = default;
    // Volumes are 0..100; values outside are clamped.
    virtual int GetBackgroundMusicVolume() const = 0;
    virtual void setBackgroundMusicVolume(int volume) = 0;
    virtual int GetEffectsVolume() const = 0;
    virtual void SetEffectsVolume(int volume) = 0;
    virtual bool GetMuteMode() const = 0;
    virtual void SetMuteMode(bool mute) = 0;
    virtual bool GetVibrateMode() const = 0;
    virtual void SetVibrateMode(bool vibrate) = 0;
    virtual void doPauseSound() = 0;
    virtual void doResumeSound() = 0;
    virtual void doStopSound() = 0;
    virtual void preloadBackgroundMusic() = 0;
    virtual void doPlayBackgroundMusic(AudioSwitchGameEmotion track) = 0;
    virtual void doStopBackGroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;
    virtual void doPlayEffect(const char* name) = 0;
    virtual AudioSwitchSceneMode GetSceneMode() const = 0;
    virtual void doShiftSceneModeSwitch(AudioSwitchSceneMode mode) = 0;
    virtual void setAudioSwitchGameBackground(AudioSwitchGameEmotion track) = 0;
    virtual bool getCardLessFlag() const = 0;
    virtual void setCardLessFlag(bool cardLess) = 0;
};
