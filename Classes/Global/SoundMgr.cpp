/*
 * Keeps volumes as whole numbers from 0 to 100 and turns them into player calls. A setter changes
 * its field, updates the player where sound is concerned, then writes and flushes the store, so
 * the next init reads the same value. Playing music depends on the mute flag, the scene mode and a
 * path builder whose empty result means there is nothing to play. The scene mode also scales the
 * music volume, so both feed into applyMusicVolume.
 */
#include "Global/SoundMgr.h"

#include <algorithm>

#include "Base/FileUtils.h"
#include "Base/SettingsStore.h"
#include "Engine/AudioPlayer.h"
#include "Engine/Sdl/SdlAudioBackend.h"

namespace {

// Holds a player handed over before the manager exists; getInstance takes it and then empties this
// slot, so no extra reference keeps it alive.
std::shared_ptr<engine::AudioPlayer>& PendingPlayer() {
    static std::shared_ptr<engine::AudioPlayer> player;
    return player;
}

SoundMgr*& SharedManager() {
    static SoundMgr* manager = nullptr;  // kept for the process
    return manager;
}

std::shared_ptr<engine::AudioPlayer> MakeDefaultPlayer() {
    return std::make_shared<engine::AudioPlayer>(
        std::make_unique<engine::SdlAudioBackend>(),
        [](const std::string& path) { return base::FileUtils::FullPath(path); });
}

// Clamps before narrowing to int, so a stored 250 becomes 100 and -5 becomes 0.
int ClampVolume(const long long volume) {
    return static_cast<int>(std::clamp<long long>(volume, 0, 100));
}

}  // namespace

ISoundMgr* SoundMgr::getInstance() {
    SoundMgr*& manager = SharedManager();
    if (manager == nullptr) {
        std::shared_ptr<engine::AudioPlayer> player = PendingPlayer();
        if (!player) player = MakeDefaultPlayer();
        PendingPlayer().reset();
        manager = new SoundMgr(std::move(player), base::SettingsStore::Shared());
    }
    return manager;
}

void SoundMgr::useSharedPlayer(std::shared_ptr<engine::AudioPlayer> player) {
    if (!player) return;
    if (SharedManager() != nullptr)
        SharedManager()->setPlayer(std::move(player));
    else
        PendingPlayer() = std::move(player);
}

SoundMgr::SoundMgr(std::shared_ptr<engine::AudioPlayer> player, base::SettingsStore& store)
    : m_player(std::move(player)), m_store(store) {
    init();
}

void SoundMgr::setPlayer(std::shared_ptr<engine::AudioPlayer> player) {
    if (!player) return;
    m_player = std::move(player);
    applyMusicVolume();
    applyEffectsVolume();
}

void SoundMgr::init() {
    m_bMute = m_store.GetBool(kKeyMute, false);
    m_bVibrate = m_store.GetBool(kKeyVibrate, true);
    m_nMusicVolume = ClampVolume(m_store.GetInt(kKeyMusicVolume, kDefaultMusicVolume));
    m_nEffectsVolume = ClampVolume(m_store.GetInt(kKeyEffectsVolume, kDefaultEffectsVolume));
    // The mode has to be set before applyMusicVolume below, which reads it to choose the scale.
    m_eSceneMode = AudioSwitchSceneModeHall;
    m_eBackground = AudioSwitchGameEmotionNormal;
    applyMusicVolume();
    applyEffectsVolume();
}

std::string SoundMgr::trackPath(const int track) {
    if (track < 1) return {};
    return "audio/mp3/System/bgGame" + std::to_string(track) + ".mp3";
}

std::string SoundMgr::effectPath(const std::string& name) {
    if (name.empty() || name.size() > kMaxEffectName || base::FileUtils::IsUnsafeName(name) ||
        base::FileUtils::IsAbsolute(name))
        return {};
    return "audio/mp3/" + name + ".mp3";
}

void SoundMgr::applyMusicVolume() {
    // The table plays the music softer; the player's own volume follows the mode.
    const float scale = m_eSceneMode == AudioSwitchSceneModeTable ? kTableMusicScale : 1.0f;
    // A setting of 50 gives 0.5 in the hall and 50 * 0.7 / 100 = 0.35 at the table.
    m_player->setMusicVolume(static_cast<float>(m_nMusicVolume) * scale / 100.0f);
}

void SoundMgr::applyEffectsVolume() {
    m_player->setEffectsVolume(static_cast<float>(m_nEffectsVolume) / 100.0f);
}

void SoundMgr::setBackgroundMusicVolume(const int volume) {
    m_nMusicVolume = ClampVolume(volume);
    applyMusicVolume();
    // The unscaled setting is stored; saving the softened table level would apply the table scale
    // twice after a restart.
    m_store.SetInt(kKeyMusicVolume, m_nMusicVolume);
    m_store.Flush();
}

void SoundMgr::SetEffectsVolume(const int volume) {
    m_nEffectsVolume = ClampVolume(volume);
    applyEffectsVolume();
    m_store.SetInt(kKeyEffectsVolume, m_nEffectsVolume);
    m_store.Flush();
}

void SoundMgr::SetMuteMode(const bool mute) {
    m_bMute = mute;
    if (mute)
        m_player->pauseMusic();
    else
        m_player->resumeMusic();
    m_store.SetBool(kKeyMute, mute);
    m_store.Flush();
}

void SoundMgr::SetVibrateMode(const bool vibrate) {
    m_bVibrate = vibrate;
    m_store.SetBool(kKeyVibrate, vibrate);
    m_store.Flush();
}

void SoundMgr::doPauseSound() {
    // Muting has already paused the music, and doResumeSound also returns early while muted, so a
    // pause and resume can't undo the mute.
    if (m_bMute) return;
    m_player->pauseMusic();
    // Effects are stopped, not paused, so doResumeSound brings back the music alone.
    m_player->stopAllEffects();
}

void SoundMgr::doResumeSound() {
    if (m_bMute) return;
    m_player->resumeMusic();
}

void SoundMgr::doStopSound() {
    m_player->stopMusic(true);
}

void SoundMgr::doStopBackGroundMusic() {
    m_player->stopMusic(true);
}

void SoundMgr::preloadBackgroundMusic() {
    if (m_bMute) return;
    m_player->preloadMusic(trackPath(AudioSwitchGameEmotionNormal));
    m_player->preloadMusic(trackPath(AudioSwitchGameEmotionTense));
}

// In the hall the track plays once and m_eBackground stays as it was. At the table, asking for the
// noted mood again while music plays changes nothing, and a new mood is noted only when playMusic
// succeeds, so a failed switch can be tried again. In other modes nothing happens.
void SoundMgr::doPlayBackgroundMusic(const AudioSwitchGameEmotion track) {
    if (m_bMute) return;
    const std::string path = trackPath(track);
    if (m_eSceneMode == AudioSwitchSceneModeHall) {
        if (!path.empty()) m_player->playMusic(path, false);
        return;
    }
    if (m_eSceneMode != AudioSwitchSceneModeTable) return;
    if (m_player->isMusicPlaying()) {
        if (track == m_eBackground) return;
        if (path.empty()) {  // "none": only noted
            m_eBackground = track;
            return;
        }
        // The calm track loops; the tense one plays once over the end of the hand.
        if (m_player->playMusic(path, track == AudioSwitchGameEmotionNormal)) m_eBackground = track;
        return;
    }
    if (path.empty()) {
        m_eBackground = track;
        return;
    }
    // From silence either track loops, and the noted mood isn't compared, so the same track can
    // start again after a stop.
    if (m_player->playMusic(path, true)) m_eBackground = track;
}

bool SoundMgr::isBackgroundMusicPlaying() const {
    return m_player->isMusicPlaying();
}

void SoundMgr::doPlayEffect(const char* const name) {
    // The null check comes first because building a std::string from a null pointer is undefined.
    if (m_bMute || name == nullptr) return;
    const std::string path = effectPath(name);
    if (path.empty()) return;
    engine::EffectParams params;
    params.loop = false;
    params.pitch = 1.0f;
    params.pan = 0.0f;
    params.gain = 1.0f;
    m_player->playEffect(path, params);  // a missing file is skipped by the player
}

void SoundMgr::doShiftSceneModeSwitch(const AudioSwitchSceneMode mode) {
    if (mode == m_eSceneMode) return;
    // Set first, since applyMusicVolume reads it; a change to another mode leaves the player's
    // level as it was.
    m_eSceneMode = mode;
    // Only the hall and the table have a music level of their own.
    if (mode == AudioSwitchSceneModeHall || mode == AudioSwitchSceneModeTable) applyMusicVolume();
}
