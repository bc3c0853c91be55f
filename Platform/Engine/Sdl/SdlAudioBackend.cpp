/*
 * Plays one music track and cached sound effects through SDL_mixer. The constructor opens the
 * device and registers a hook for finished channels; if opening fails, m_open stays false and
 * playback requests have no effect. An effect goes from its path to a cached chunk and on to a
 * free channel, whose owner id and gain are kept in tables so that later calls can find and adjust
 * it. The hook reaches the instance through g_current and shares the tables under m_mutex.
 */
#include "Engine/Sdl/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>

#include "Base/Log.h"

namespace engine {
namespace {

constexpr int kChannels = 16;
std::atomic<SdlAudioBackend*> g_current{nullptr};

// Expects 0 to 1 and rounds to the mixer's scale. A negative result would make the mixer calls
// only query the volume, not set it.
int MixVolume(const float volume) {
    return static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

SdlAudioBackend::SdlAudioBackend() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        base::Log::Once("audio device", base::LogLevel::Warn,
                        std::string("no audio device, sound is off: ") + SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        base::Log::Once("audio device", base::LogLevel::Warn,
                        std::string("no audio device, sound is off: ") + Mix_GetError());
        // Undoes the steps that succeeded, because the destructor returns early when m_open is
        // false.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    m_open = true;
    const int channels = Mix_AllocateChannels(kChannels);
    // Sized by what the mixer granted. The tables and g_current must be ready before the hook is
    // registered, since it may run at once on the mixer's thread.
    m_channelOwner.assign(static_cast<size_t>(channels), 0);
    m_channelGain.assign(static_cast<size_t>(channels), 1.0f);
    g_current.store(this);
    Mix_ChannelFinished(&SdlAudioBackend::onChannelFinished);
}

SdlAudioBackend::~SdlAudioBackend() {
    if (!m_open) return;
    // Channels and music are halted before their data is freed, as the mixer reads from it while
    // playing. The hook is unregistered before g_current is cleared, and the device closes last.
    Mix_HaltChannel(-1);
    Mix_ChannelFinished(nullptr);
    g_current.store(nullptr);
    Mix_HaltMusic();
    if (m_music != nullptr) Mix_FreeMusic(m_music);
    for (auto& [path, chunk] : m_chunks) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Runs on the mixer's thread, or on the caller's own thread inside Mix_HaltChannel. It must not
// call back into the mixer.
void SdlAudioBackend::onChannelFinished(const int channel) {
    SdlAudioBackend* const self = g_current.load();
    if (self == nullptr) return;
    const std::lock_guard<std::mutex> lock(self->m_mutex);
    if (channel >= 0 && static_cast<size_t>(channel) < self->m_channelOwner.size()) {
        self->m_channelOwner[static_cast<size_t>(channel)] = 0;
    }
}

bool SdlAudioBackend::loadMusic(const std::string& path) {
    if (!m_open) return false;
    // The old track goes first, so a failed load leaves no music at all.
    unloadMusic();
    m_music = Mix_LoadMUS(path.c_str());
    if (m_music == nullptr) {
        base::Log::Once("cannot open sound " + path, base::LogLevel::Warn,
                        "cannot open music " + path + ": " + Mix_GetError());
        return false;
    }
    return true;
}

void SdlAudioBackend::unloadMusic() {
    if (m_music == nullptr) return;
    Mix_HaltMusic();
    Mix_FreeMusic(m_music);
    m_music = nullptr;
}

void SdlAudioBackend::startMusic(const bool loop) {
    if (m_music != nullptr) Mix_PlayMusic(m_music, loop ? -1 : 1);
}

void SdlAudioBackend::pauseMusic() {
    if (m_open) Mix_PauseMusic();
}

void SdlAudioBackend::resumeMusic() {
    if (m_open) Mix_ResumeMusic();
}

void SdlAudioBackend::stopMusic() {
    if (m_open) Mix_HaltMusic();
}

bool SdlAudioBackend::musicActive() const {
    return m_open && Mix_PlayingMusic() != 0;
}

void SdlAudioBackend::setMusicVolume(const float volume) {
    if (m_open) Mix_VolumeMusic(MixVolume(volume));
}

Mix_Chunk* SdlAudioBackend::findChunk(const std::string& path) {
    if (!m_open) return nullptr;
    const auto found = m_chunks.find(path);
    if (found != m_chunks.end()) return found->second;
    // Only successful loads are cached; a path that failed is tried again on the next request.
    Mix_Chunk* const chunk = Mix_LoadWAV(path.c_str());
    if (chunk == nullptr) {
        base::Log::Once("cannot open sound " + path, base::LogLevel::Warn,
                        "cannot open effect " + path + ": " + Mix_GetError());
        return nullptr;
    }
    m_chunks.emplace(path, chunk);
    return chunk;
}

bool SdlAudioBackend::preloadEffect(const std::string& path) {
    return findChunk(path) != nullptr;
}

void SdlAudioBackend::unloadEffect(const std::string& path) {
    const auto found = m_chunks.find(path);
    if (found == m_chunks.end()) return;
    // A chunk must not be freed while a channel plays it.
    for (int channel = 0; channel < static_cast<int>(m_channelOwner.size()); ++channel) {
        // Mix_GetChunk also returns the last chunk of a channel that has ended, so Mix_Playing is
        // needed to tell whether it is in use.
        if (Mix_GetChunk(channel) == found->second && Mix_Playing(channel)) {
            Mix_HaltChannel(channel);
        }
    }
    Mix_FreeChunk(found->second);
    m_chunks.erase(found);
}

void SdlAudioBackend::applyChannelVolume(const int channel) {
    float gain = 1.0f;
    {
        // Held only for the read. The mixer calls the hook with its audio lock taken, so calling
        // Mix_Volume under this mutex could deadlock.
        const std::lock_guard<std::mutex> lock(m_mutex);
        gain = m_channelGain[static_cast<size_t>(channel)];
    }
    Mix_Volume(channel, MixVolume(m_effectsVolume * gain));
}

bool SdlAudioBackend::startEffect(const int id, const std::string& path,
                                  const EffectParams& params) {
    Mix_Chunk* const chunk = findChunk(path);
    if (chunk == nullptr) return false;
    // Channel -1 asks for any free one. The loop count here means extra repeats, so 0 plays once,
    // whereas Mix_PlayMusic takes 1 for that.
    const int channel = Mix_PlayChannel(-1, chunk, params.loop ? -1 : 0);
    if (channel < 0 || static_cast<size_t>(channel) >= m_channelOwner.size()) {
        if (channel >= 0) Mix_HaltChannel(channel);
        return false;  // every voice is busy
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_channelOwner[static_cast<size_t>(channel)] = id;
        m_channelGain[static_cast<size_t>(channel)] = params.gain;
    }
    // A channel keeps the volume of its previous effect, so it is set anew for each start.
    applyChannelVolume(channel);
    // Pan runs from -1 to 1: -1 gives left 255 and right 0, 0 gives 128 and 127, and 1 gives 0 and
    // 255.
    const int right = static_cast<int>((params.pan + 1.0f) * 127.5f);
    Mix_SetPanning(channel, static_cast<Uint8>(255 - right), static_cast<Uint8>(right));
    return true;
}

void SdlAudioBackend::stopEffect(const int id) {
    int channel = -1;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < m_channelOwner.size(); ++i) {
            if (m_channelOwner[i] == id) channel = static_cast<int>(i);
        }
    }
    // Halting calls the finished hook, which takes the mutex: not held here.
    if (channel >= 0) Mix_HaltChannel(channel);
}

void SdlAudioBackend::stopAllEffects() {
    if (m_open) Mix_HaltChannel(-1);
}

void SdlAudioBackend::pauseAllEffects() {
    if (m_open) Mix_Pause(-1);
}

void SdlAudioBackend::resumeAllEffects() {
    if (m_open) Mix_Resume(-1);
}

void SdlAudioBackend::setEffectsVolume(const float volume) {
    m_effectsVolume = volume;
    // Without a device the tables are empty, so the volume is stored and no channel is touched.
    for (int channel = 0; channel < static_cast<int>(m_channelOwner.size()); ++channel) {
        applyChannelVolume(channel);
    }
}

}  // namespace engine
