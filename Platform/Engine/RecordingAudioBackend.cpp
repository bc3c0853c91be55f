/*
 * Stands in for a sound device by writing each command into a shared Record. A method first adds a
 * line to the call log and then updates the state, so failed calls are logged too. Music is a
 * single track with flags, while effects are entries in a map that exist from start to stop.
 */
#include "Engine/RecordingAudioBackend.h"

#include <cstdio>

namespace engine {
namespace {

// Two fixed decimals keep log lines comparable: 0.486 is written as 0.49.
std::string Volume(const float volume) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(volume));
    return text;
}

}  // namespace

bool RecordingAudioBackend::loadMusic(const std::string& path) {
    note("loadMusic " + path);
    // The old track stops being active even when the new one fails to open.
    m_record->musicActive = false;
    m_record->musicPaused = false;
    if (m_record->missing.count(path) != 0) {
        m_record->music.clear();
        return false;
    }
    m_record->music = path;
    return true;
}

void RecordingAudioBackend::unloadMusic() {
    note("unloadMusic");
    m_record->music.clear();
    m_record->musicActive = false;
}

void RecordingAudioBackend::startMusic(const bool loop) {
    note("startMusic " + m_record->music + (loop ? " loop" : " once"));
    // Without a loaded track the call is logged but nothing becomes active.
    m_record->musicActive = !m_record->music.empty();
    m_record->musicPaused = false;
    m_record->musicLoop = loop;
}

void RecordingAudioBackend::pauseMusic() {
    note("pauseMusic");
    // A paused track still counts as active; only the pause flag changes.
    m_record->musicPaused = true;
}

void RecordingAudioBackend::resumeMusic() {
    note("resumeMusic");
    m_record->musicPaused = false;
}

void RecordingAudioBackend::stopMusic() {
    note("stopMusic");
    m_record->musicActive = false;
    m_record->musicPaused = false;
}

void RecordingAudioBackend::setMusicVolume(const float volume) {
    note("setMusicVolume " + Volume(volume));
    m_record->musicVolume = volume;
}

bool RecordingAudioBackend::preloadEffect(const std::string& path) {
    note("preloadEffect " + path);
    if (m_record->missing.count(path) != 0) return false;
    m_record->preloaded.insert(path);
    return true;
}

void RecordingAudioBackend::unloadEffect(const std::string& path) {
    note("unloadEffect " + path);
    m_record->preloaded.erase(path);
}

bool RecordingAudioBackend::startEffect(const int id, const std::string& path,
                                        const EffectParams& params) {
    note("startEffect " + std::to_string(id) + " " + path + (params.loop ? " loop" : " once"));
    if (m_record->missing.count(path) != 0) return false;
    // Reusing an id replaces its entry, and the new effect starts unpaused. A missing path returns
    // earlier and leaves the map as it was.
    m_record->effects[id] = Effect{path, params, false};
    return true;
}

void RecordingAudioBackend::stopEffect(const int id) {
    note("stopEffect " + std::to_string(id));
    m_record->effects.erase(id);
}

void RecordingAudioBackend::stopAllEffects() {
    note("stopAllEffects");
    m_record->effects.clear();
}

void RecordingAudioBackend::pauseAllEffects() {
    note("pauseAllEffects");
    // Touches only the effects present now; one started afterwards is not paused.
    for (auto& [id, effect] : m_record->effects) effect.paused = true;
}

void RecordingAudioBackend::resumeAllEffects() {
    note("resumeAllEffects");
    for (auto& [id, effect] : m_record->effects) effect.paused = false;
}

void RecordingAudioBackend::setEffectsVolume(const float volume) {
    note("setEffectsVolume " + Volume(volume));
    m_record->effectsVolume = volume;
}

}  // namespace engine
