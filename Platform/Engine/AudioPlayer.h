#pragma once
// The simple audio player the screens use: one music track (play, stop, pause,
// resume, loop) and many short effects (play returns an id, stop by id), with a
// music volume and an effects volume. Main thread only. Paths are resolved by the
// given resolver (the file search paths); a path that resolves to nothing is not
// played and is logged once.

#include <functional>
#include <memory>
#include <string>

#include "Engine/AudioBackend.h"

namespace engine {

class AudioPlayer {
public:
    // Maps a resource path to a full path, or to "" when the file does not exist.
    using PathResolver = std::function<std::string(const std::string& path)>;

    // Without a resolver the paths are used as given.
    explicit AudioPlayer(std::unique_ptr<AudioBackend> backend, PathResolver resolve = {});

    bool preloadMusic(const std::string& path);
    // Starts the track from its beginning (replacing any other); false when it
    // cannot be opened.
    bool playMusic(const std::string& path, bool loop);
    // Stops the track; with release the loaded track is let go as well.
    void stopMusic(bool release = false);
    void pauseMusic();
    void resumeMusic();
    // Sounding now: started, not paused, not stopped and not run out.
    bool isMusicPlaying() const;
    bool isMusicPaused() const;
    void setMusicVolume(float volume);  // clamped to 0..1
    float musicVolume() const { return m_musicVolume; }

    bool preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);
    // Returns the effect's id (> 0), or 0 when it was not played.
    int playEffect(const std::string& path, const EffectParams& params = {});
    void stopEffect(int id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);  // clamped to 0..1
    float effectsVolume() const { return m_effectsVolume; }

    AudioBackend& backend() { return *m_backend; }

private:
    enum class MusicState { kNone, kPlaying, kPaused, kStopped };

    std::string resolve(const std::string& path);

    std::unique_ptr<AudioBackend> m_backend;
    PathResolver m_resolve;
    std::string m_loadedMusic;  // resolved path of the loaded track
    MusicState m_musicState = MusicState::kNone;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
    int m_nextEffectId = 1;
};

}  // namespace engine
