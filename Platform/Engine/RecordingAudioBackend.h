#pragma once
// An audio backend for tests: sounds nothing, records every call as one line
// ("startMusic audio/a.mp3 loop", "setMusicVolume 0.49") and keeps the state a
// real device would have. Paths marked missing fail to open.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/AudioBackend.h"

namespace engine {

class RecordingAudioBackend : public AudioBackend {
public:
    struct Effect {
        std::string path;
        EffectParams params;
        bool paused = false;
    };

    // What the test sees; shared so that it stays readable once the player owns
    // the backend.
    struct Record {
        std::vector<std::string> calls;
        std::set<std::string> missing;  // paths that fail to open
        std::string music;              // loaded track, "" when none
        bool musicActive = false;
        bool musicPaused = false;
        bool musicLoop = false;
        float musicVolume = 0.0f;
        float effectsVolume = 0.0f;
        std::set<std::string> preloaded;
        std::map<int, Effect> effects;  // sounding effects by id

        // Simulates the track running out (not looped) and an effect ending.
        void finishMusic() { musicActive = false; }
        void finishEffect(int id) { effects.erase(id); }
        void clearCalls() { calls.clear(); }
    };

    explicit RecordingAudioBackend(std::shared_ptr<Record> record) : m_record(std::move(record)) {}

    bool loadMusic(const std::string& path) override;
    void unloadMusic() override;
    void startMusic(bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    bool musicActive() const override { return m_record->musicActive; }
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
    void note(const std::string& line) { m_record->calls.push_back(line); }

    std::shared_ptr<Record> m_record;
};

}  // namespace engine
