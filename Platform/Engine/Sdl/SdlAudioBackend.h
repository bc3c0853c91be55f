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
#include "Engine/ServiceLog.h"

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
    bool IsOpen() const { return m_open; }

    bool LoadMusic(const std::string& path) override;
    void UnloadMusic() override;
    void StartMusic(bool loop) override;
    void PauseMusic() override;
    void ResumeMusic() override;
    void StopMusic() override;
    bool MusicActive() const override;
    void SetMusicVolume(float volume) override;
    bool PreloadEffect(const std::string& path) override;
    void UnloadEffect(const std::string& path) override;
    bool StartEffect(int id, const std::string& path, const EffectParams& params) override;
    void StopEffect(int id) override;
    void StopAllEffects() override;
    void PauseAllEffects() override;
    void ResumeAllEffects() override;
    void SetEffectsVolume(float volume) override;

private:
    static void OnChannelFinished(int channel);
    Mix_Chunk* Chunk(const std::string& path);
    void ApplyChannelVolume(int channel);

    bool m_open = false;
    OnceLog m_log;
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
