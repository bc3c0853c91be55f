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
    virtual bool loadMusic(const std::string& path) = 0;
    virtual void unloadMusic() = 0;
    virtual void startMusic(bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    // True while the track sounds or is paused; false once it has ended.
    virtual bool musicActive() const = 0;
    virtual void setMusicVolume(float volume) = 0;

    virtual bool preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    // Starts a voice for the effect; false when it cannot be played.
    virtual bool startEffect(int id, const std::string& path, const EffectParams& params) = 0;
    // Stops the voice if it still plays this effect (a finished voice may be reused).
    virtual void stopEffect(int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

}  // namespace engine
