#pragma once
// Audio backend on SDL2_mixer. Plays files that exist; a file that cannot be
// opened is logged once and skipped. When no audio device can be opened the
// backend logs that once and stays silent, so the game runs without sound.
// One instance at a time (the mixer is process-wide).

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/AudioBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    SdlAudioBackend();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    // False when no device could be opened (everything is then silent).
    bool isOpen() const { return m_open; }

    bool loadMusic(const std::string& path) override;
    void unloadMusic() override;
    void startMusic(bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    bool musicActive() const override;
    void setMusicVolume(float volume) override;
    bool preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    bool startEffect(int id, const std::string& path, const EffectParams& params) override;
    void stopEffect(int id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

private:
    static void onChannelFinished(int channel);
    Mix_Chunk* findChunk(const std::string& path);
    void applyChannelVolume(int channel);

    bool m_open = false;
    Mix_Music* m_music = nullptr;
    std::map<std::string, Mix_Chunk*> m_chunks;
    float m_effectsVolume = 1.0f;
    // Channel -> effect id (0 = free) and gain. The mixer's thread clears the
    // owner when a channel ends, hence the mutex.
    std::mutex m_mutex;
    std::vector<int> m_channelOwner;
    std::vector<float> m_channelGain;
};

}  // namespace engine
