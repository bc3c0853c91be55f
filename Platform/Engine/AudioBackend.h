#pragma once
// What the audio player asks of a sound device: one music track and many effect
// voices. The player keeps the state and the rules; a backend only sounds.
// Volumes are 0..1. Effect ids are chosen by the player and never reused.

#include <string>

namespace engine {

struct EffectParams {
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;  // -1 left .. 1 right
    float gain = 1.0f;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Opens a track, replacing the one loaded; false when it cannot be opened.
    virtual bool LoadMusic(const std::string& path) = 0;
    virtual void UnloadMusic() = 0;
    virtual void StartMusic(bool loop) = 0;
    virtual void PauseMusic() = 0;
    virtual void ResumeMusic() = 0;
    virtual void StopMusic() = 0;
    // True while the track sounds or is paused; false once it has ended.
    virtual bool MusicActive() const = 0;
    virtual void SetMusicVolume(float volume) = 0;

    virtual bool PreloadEffect(const std::string& path) = 0;
    virtual void UnloadEffect(const std::string& path) = 0;
    // Starts a voice for the effect; false when it cannot be played.
    virtual bool StartEffect(int id, const std::string& path, const EffectParams& params) = 0;
    // Stops the voice if it still plays this effect (a finished voice may be reused).
    virtual void StopEffect(int id) = 0;
    virtual void StopAllEffects() = 0;
    virtual void PauseAllEffects() = 0;
    virtual void ResumeAllEffects() = 0;
    virtual void SetEffectsVolume(float volume) = 0;
};

}  // namespace engine
