#include "Engine/AudioPlayer.h"

#include <cmath>

namespace engine {
namespace {

float ClampVolume(const float volume) {
    if (std::isnan(volume) || volume < 0.0f) return 0.0f;
    return volume > 1.0f ? 1.0f : volume;
}

}  // namespace

AudioPlayer::AudioPlayer(std::unique_ptr<AudioBackend> backend, PathResolver resolve)
    : m_backend(std::move(backend)), m_resolve(std::move(resolve)) {
    m_backend->SetMusicVolume(m_musicVolume);
    m_backend->SetEffectsVolume(m_effectsVolume);
}

std::string AudioPlayer::Resolve(const std::string& path) {
    if (path.empty()) return {};
    const std::string full = m_resolve ? m_resolve(path) : path;
    if (full.empty()) m_missing.Log(path, "sound file not found: " + path);
    return full;
}

bool AudioPlayer::PreloadMusic(const std::string& path) {
    const std::string full = Resolve(path);
    if (full.empty()) return false;
    if (full == m_loadedMusic) return true;
    if (m_musicState == MusicState::kPlaying || m_musicState == MusicState::kPaused) {
        return true;  // never cuts the music that sounds; the track opens when played
    }
    if (!m_backend->LoadMusic(full)) {
        m_loadedMusic.clear();
        return false;
    }
    m_loadedMusic = full;
    m_musicState = MusicState::kNone;
    return true;
}

bool AudioPlayer::PlayMusic(const std::string& path, const bool loop) {
    const std::string full = Resolve(path);
    if (full.empty()) return false;
    if (m_musicState == MusicState::kPlaying || m_musicState == MusicState::kPaused) {
        m_backend->StopMusic();
    }
    m_musicState = MusicState::kStopped;
    if (full != m_loadedMusic) {
        if (!m_backend->LoadMusic(full)) {
            m_loadedMusic.clear();
            m_musicState = MusicState::kNone;
            return false;
        }
        m_loadedMusic = full;
    }
    m_backend->StartMusic(loop);
    m_musicState = MusicState::kPlaying;
    return true;
}

void AudioPlayer::StopMusic(const bool release) {
    if (m_musicState == MusicState::kPlaying || m_musicState == MusicState::kPaused) {
        m_backend->StopMusic();
        m_musicState = MusicState::kStopped;
    }
    if (release && !m_loadedMusic.empty()) {
        m_backend->UnloadMusic();
        m_loadedMusic.clear();
        m_musicState = MusicState::kNone;
    }
}

void AudioPlayer::PauseMusic() {
    if (!IsMusicPlaying()) return;
    m_backend->PauseMusic();
    m_musicState = MusicState::kPaused;
}

void AudioPlayer::ResumeMusic() {
    if (m_musicState != MusicState::kPaused) return;
    m_backend->ResumeMusic();
    m_musicState = MusicState::kPlaying;
}

bool AudioPlayer::IsMusicPlaying() const {
    return m_musicState == MusicState::kPlaying && m_backend->MusicActive();
}

bool AudioPlayer::IsMusicPaused() const {
    return m_musicState == MusicState::kPaused;
}

void AudioPlayer::SetMusicVolume(const float volume) {
    m_musicVolume = ClampVolume(volume);
    m_backend->SetMusicVolume(m_musicVolume);
}

bool AudioPlayer::PreloadEffect(const std::string& path) {
    const std::string full = Resolve(path);
    return !full.empty() && m_backend->PreloadEffect(full);
}

void AudioPlayer::UnloadEffect(const std::string& path) {
    const std::string full = m_resolve ? m_resolve(path) : path;
    if (!full.empty()) m_backend->UnloadEffect(full);
}

int AudioPlayer::PlayEffect(const std::string& path, const EffectParams& params) {
    const std::string full = Resolve(path);
    if (full.empty()) return 0;
    EffectParams checked = params;
    checked.gain = ClampVolume(params.gain);
    checked.pan = std::isnan(params.pan) ? 0.0f : std::fmax(-1.0f, std::fmin(1.0f, params.pan));
    checked.pitch = std::isnan(params.pitch) || params.pitch <= 0.0f ? 1.0f : params.pitch;
    const int id = m_nextEffectId;
    if (!m_backend->StartEffect(id, full, checked)) return 0;
    // Ids stay positive and unique for the life of the player (wrap only after 2^31 effects).
    m_nextEffectId = m_nextEffectId == 0x7FFFFFFF ? 1 : m_nextEffectId + 1;
    return id;
}

void AudioPlayer::StopEffect(const int id) {
    if (id > 0) m_backend->StopEffect(id);
}

void AudioPlayer::StopAllEffects() {
    m_backend->StopAllEffects();
}
void AudioPlayer::PauseAllEffects() {
    m_backend->PauseAllEffects();
}
void AudioPlayer::ResumeAllEffects() {
    m_backend->ResumeAllEffects();
}

void AudioPlayer::SetEffectsVolume(const float volume) {
    m_effectsVolume = ClampVolume(volume);
    m_backend->SetEffectsVolume(m_effectsVolume);
}

}  // namespace engine
