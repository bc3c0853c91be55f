#include "Engine/RecordingAudioBackend.h"

#include <cstdio>

namespace engine {
namespace {

std::string Volume(const float volume) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(volume));
    return text;
}

}  // namespace

bool RecordingAudioBackend::LoadMusic(const std::string& path) {
    Note("LoadMusic " + path);
    m_record->musicActive = false;
    m_record->musicPaused = false;
    if (m_record->missing.count(path) != 0) {
        m_record->music.clear();
        return false;
    }
    m_record->music = path;
    return true;
}

void RecordingAudioBackend::UnloadMusic() {
    Note("UnloadMusic");
    m_record->music.clear();
    m_record->musicActive = false;
}

void RecordingAudioBackend::StartMusic(const bool loop) {
    Note("StartMusic " + m_record->music + (loop ? " loop" : " once"));
    m_record->musicActive = !m_record->music.empty();
    m_record->musicPaused = false;
    m_record->musicLoop = loop;
}

void RecordingAudioBackend::PauseMusic() {
    Note("PauseMusic");
    m_record->musicPaused = true;
}

void RecordingAudioBackend::ResumeMusic() {
    Note("ResumeMusic");
    m_record->musicPaused = false;
}

void RecordingAudioBackend::StopMusic() {
    Note("StopMusic");
    m_record->musicActive = false;
    m_record->musicPaused = false;
}

void RecordingAudioBackend::SetMusicVolume(const float volume) {
    Note("SetMusicVolume " + Volume(volume));
    m_record->musicVolume = volume;
}

bool RecordingAudioBackend::PreloadEffect(const std::string& path) {
    Note("PreloadEffect " + path);
    if (m_record->missing.count(path) != 0) return false;
    m_record->preloaded.insert(path);
    return true;
}

void RecordingAudioBackend::UnloadEffect(const std::string& path) {
    Note("UnloadEffect " + path);
    m_record->preloaded.erase(path);
}

bool RecordingAudioBackend::StartEffect(const int id, const std::string& path,
                                        const EffectParams& params) {
    Note("StartEffect " + std::to_string(id) + " " + path + (params.loop ? " loop" : " once"));
    if (m_record->missing.count(path) != 0) return false;
    m_record->effects[id] = Effect{path, params, false};
    return true;
}

void RecordingAudioBackend::StopEffect(const int id) {
    Note("StopEffect " + std::to_string(id));
    m_record->effects.erase(id);
}

void RecordingAudioBackend::StopAllEffects() {
    Note("StopAllEffects");
    m_record->effects.clear();
}

void RecordingAudioBackend::PauseAllEffects() {
    Note("PauseAllEffects");
    for (auto& [id, effect] : m_record->effects) effect.paused = true;
}

void RecordingAudioBackend::ResumeAllEffects() {
    Note("ResumeAllEffects");
    for (auto& [id, effect] : m_record->effects) effect.paused = false;
}

void RecordingAudioBackend::SetEffectsVolume(const float volume) {
    Note("SetEffectsVolume " + Volume(volume));
    m_record->effectsVolume = volume;
}

}  // namespace engine
