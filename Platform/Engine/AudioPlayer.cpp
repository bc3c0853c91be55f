/*
 * Turns music and effect requests into backend calls and keeps the state between them: the loaded
 * track, its play state, both volumes and the next effect id. Paths go through the resolver first,
 * so m_loadedMusic holds a full path and a track that is still loaded can start again without
 * being reopened. Volumes, pan and pitch are brought into range before the backend sees them. The
 * backend must not be null, because the constructor already calls it.
 */
#include "Engine/AudioPlayer.h"

#include <cmath>

#include "Base/Log.h"

namespace engine {
namespace {

// NaN needs its own test: both comparisons are false for it, so it would otherwise come out
// unchanged.
float ClampVolume(const float volume) {
    if (std::isnan(volume) || volume < 0.0f) return 0.0f;
    return volume > 1.0f ? 1.0f : volume;
}

}  // namespace

AudioPlayer::AudioPlayer(std::unique_ptr<AudioBackend> backend, PathResolver resolve)
    : m_backend(std::move(backend)), m_resolve(std::move(resolve)) {
    // Both volumes are pushed at once so that the backend starts from the same values the getters
    // report.
    m_backend->setMusicVolume(m_musicVolume);
    m_backend->setEffectsVolume(m_effectsVolume);
}

std::string AudioPlayer::resolve(const std::string& path) {
    if (path.empty()) return {};
    const std::string full = m_resolve ? m_resolve(path) : path;
    if (full.empty())
        base::Log::Once("sound file not found " + path, base::LogLevel::Warn,
                        "sound file not found: " + path);
    return full;
}

bool AudioPlayer::preloadMusic(const std::string& path) {
    const std::string full = resolve(path);
    if (full.empty()) return false;
    if (full == m_loadedMusic) return true;
    if (m_musicState == MusicState::kPlaying || m_musicState == MusicState::kPaused) {
        return true;  // never cuts the music that sounds; the track opens when played
    }
    if (!m_backend->loadMusic(full)) {
        // Forgetting the name after a failed load makes the next playMusic open its track again
        // rather than start one that is not there.
        m_loadedMusic.clear();
        return false;
    }
    m_loadedMusic = full;
    m_musicState = MusicState::kNone;
    return true;
}

bool AudioPlayer::playMusic(const std::string& path, const bool loop) {
    const std::string full = resolve(path);
    if (full.empty()) return false;
    if (m_musicState == MusicState::kPlaying || m_musicState == MusicState::kPaused) {
        m_backend->stopMusic();
    }
    m_musicState = MusicState::kStopped;
    // The same full path skips loading and only restarts the track; after stopMusic(true) the name
    // is empty, so the track is opened again.
    if (full != m_loadedMusic) {
        if (!m_backend->loadMusic(full)) {
            m_loadedMusic.clear();
            m_musicState = MusicState::kNone;
            return false;
        }
        m_loadedMusic = full;
    }
    m_backend->startMusic(loop);
    m_musicState = MusicState::kPlaying;
    return true;
}

void AudioPlayer::stopMusic(const bool release) {
    if (m_musicState == MusicState::kPlaying || m_musicState == MusicState::kPaused) {
        m_backend->stopMusic();
        m_musicState = MusicState::kStopped;
    }
    if (release && !m_loadedMusic.empty()) {
        m_backend->unloadMusic();
        m_loadedMusic.clear();
        m_musicState = MusicState::kNone;
    }
}

void AudioPlayer::pauseMusic() {
    // A track that ran out by itself still has the state kPlaying, so the backend is asked too and
    // an ended track cannot become paused.
    if (!isMusicPlaying()) return;
    m_backend->pauseMusic();
    m_musicState = MusicState::kPaused;
}

void AudioPlayer::resumeMusic() {
    if (m_musicState != MusicState::kPaused) return;
    m_backend->resumeMusic();
    m_musicState = MusicState::kPlaying;
}

bool AudioPlayer::isMusicPlaying() const {
    return m_musicState == MusicState::kPlaying && m_backend->musicActive();
}

bool AudioPlayer::isMusicPaused() const {
    return m_musicState == MusicState::kPaused;
}

void AudioPlayer::setMusicVolume(const float volume) {
    m_musicVolume = ClampVolume(volume);
    m_backend->setMusicVolume(m_musicVolume);
}

bool AudioPlayer::preloadEffect(const std::string& path) {
    const std::string full = resolve(path);
    return !full.empty() && m_backend->preloadEffect(full);
}

void AudioPlayer::unloadEffect(const std::string& path) {
    // Calls the resolver directly, not through resolve(), so unloading a file that does not exist
    // logs nothing.
    const std::string full = m_resolve ? m_resolve(path) : path;
    if (!full.empty()) m_backend->unloadEffect(full);
}

int AudioPlayer::playEffect(const std::string& path, const EffectParams& params) {
    const std::string full = resolve(path);
    if (full.empty()) return 0;
    EffectParams checked = params;
    checked.gain = ClampVolume(params.gain);
    // The NaN test comes first because fmin(1, NaN) gives 1, which would put the sound hard right;
    // a pan of 1.7 becomes 1.
    checked.pan = std::isnan(params.pan) ? 0.0f : std::fmax(-1.0f, std::fmin(1.0f, params.pan));
    checked.pitch = std::isnan(params.pitch) || params.pitch <= 0.0f ? 1.0f : params.pitch;
    const int id = m_nextEffectId;
    // A refused start returns before the counter moves, so the same id is offered to the next
    // effect.
    if (!m_backend->startEffect(id, full, checked)) return 0;
    // Ids stay positive and unique for the life of the player (wrap only after 2^31 effects).
    m_nextEffectId = m_nextEffectId == 0x7FFFFFFF ? 1 : m_nextEffectId + 1;
    return id;
}

void AudioPlayer::stopEffect(const int id) {
    if (id > 0) m_backend->stopEffect(id);
}

void AudioPlayer::stopAllEffects() {
    m_backend->stopAllEffects();
}
void AudioPlayer::pauseAllEffects() {
    m_backend->pauseAllEffects();
}
void AudioPlayer::resumeAllEffects() {
    m_backend->resumeAllEffects();
}

void AudioPlayer::setEffectsVolume(const float volume) {
    m_effectsVolume = ClampVolume(volume);
    m_backend->setEffectsVolume(m_effectsVolume);
}

}  // namespace engine
