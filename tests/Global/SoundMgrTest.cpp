/*
 * Drives a SoundMgr against an AudioPlayer whose backend records the calls it gets, so that
 * volumes, tracks and effects can be checked as plain data. The fixture builds a settings file, a
 * store, a player and a call record for each test; a test puts what it wants into the store first
 * and calls Make() afterwards, because the manager takes its settings when it is built. What the
 * manager did is read back from its getters, from the player's volumes and from the record shared
 * with the backend. Between steps TakeCalls() empties the call list, so that an expectation covers
 * just the requests made since. The last test works on the process-wide manager instead of one
 * from Make().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Base/SettingsStore.h"
#include "Engine/AudioPlayer.h"
#include "Engine/RecordingAudioBackend.h"
#include "Global/SoundMgr.h"

namespace {

using engine::RecordingAudioBackend;

// These are the full paths as the backend sees them: the relative name plus the "/snd/" that the
// fixture's resolver puts in front.
const std::string kTrack1 = "/snd/audio/mp3/System/bgGame1.mp3";
const std::string kTrack2 = "/snd/audio/mp3/System/bgGame2.mp3";

class SoundMgrTest : public testing::Test {
protected:
    // The process id in the file name keeps test processes running at the same time from writing
    // to one settings file.
    SoundMgrTest()
        : m_path(std::filesystem::temp_directory_path() /
                 ("zevad-sound-" + std::to_string(::getpid()) + ".txt")),
          m_record(std::make_shared<RecordingAudioBackend::Record>()),
          m_present({"audio/mp3/System/bgGame1.mp3", "audio/mp3/System/bgGame2.mp3",
                     "audio/mp3/System/ButtonClick.mp3", "audio/mp3/GameCard/CardClick.mp3"}) {
        // Must come before the store is opened, or settings left by an earlier process with the
        // same id would replace the expected defaults.
        std::filesystem::remove(m_path);
        m_store = std::make_unique<base::SettingsStore>(m_path.string());
        // The resolver captures the fixture, so this player must not look up a name once the test
        // is over.
        m_player = std::make_shared<engine::AudioPlayer>(
            std::make_unique<RecordingAudioBackend>(m_record), [this](const std::string& name) {
                // An empty result stands for a missing file; only names listed in m_present
                // resolve.
                return m_present.count(name) != 0 ? "/snd/" + name : std::string();
            });
    }
    ~SoundMgrTest() override { std::filesystem::remove(m_path); }

    // The manager shares the player but gets the store by reference, so it has to be destroyed
    // before the fixture is.
    std::unique_ptr<SoundMgr> Make() { return std::make_unique<SoundMgr>(m_player, *m_store); }
    // The calls the backend saw since the last look.
    std::vector<std::string> TakeCalls() {
        // Copied before the clear, since clearing empties the record's own list.
        std::vector<std::string> calls = m_record->calls;
        m_record->clearCalls();
        return calls;
    }

    std::filesystem::path m_path;
    // The backend moves into the player, so the test keeps this second pointer to see what it
    // recorded.
    std::shared_ptr<RecordingAudioBackend::Record> m_record;
    std::set<std::string> m_present;
    std::unique_ptr<base::SettingsStore> m_store;
    std::shared_ptr<engine::AudioPlayer> m_player;
};

TEST_F(SoundMgrTest, SettingsStartFromTheStoreWithDefaultsAndBounds) {
    struct Case {
        const char* name;
        // Values are stored as text, which lets a case hold something that is not a number or a
        // bool.
        std::vector<std::pair<const char*, std::string>> stored;
        int music;
        int effects;
        bool mute;
        bool vibrate;
    };
    // An out-of-range number is clamped (500 becomes 100, -3 becomes 0), while text that cannot be
    // read falls back to the default (70 for music, false for mute).
    const Case cases[] = {
        {"empty store", {}, 70, 80, false, true},
        {"stored values",
         {{"SoundVolume_Background", "40"},
          {"SoundVolume_Effects", "10"},
          {"Sound_MuteMode", "true"},
          {"Vibrate_EnableMode", "false"}},
         40,
         10,
         true,
         false},
        {"volumes out of range",
         {{"SoundVolume_Background", "500"}, {"SoundVolume_Effects", "-3"}},
         100,
         0,
         false,
         true},
        {"unreadable values",
         {{"SoundVolume_Background", "loud"}, {"Sound_MuteMode", "maybe"}},
         70,
         80,
         false,
         true},
    };
    for (const auto& c : cases) {
        // The cases share one store. Without this the "-3" for effects would survive into the last
        // case, which expects the default 80.
        m_store->Clear();
        for (const auto& [key, value] : c.stored) m_store->SetString(key, value);
        const auto sound = Make();
        EXPECT_EQ(sound->GetBackgroundMusicVolume(), c.music) << c.name;
        EXPECT_EQ(sound->GetEffectsVolume(), c.effects) << c.name;
        EXPECT_EQ(sound->GetMuteMode(), c.mute) << c.name;
        EXPECT_EQ(sound->GetVibrateMode(), c.vibrate) << c.name;
        // The player works with 0 to 1 where the manager works with percent: a stored 40 arrives
        // as 0.4, unscaled because the manager starts in the hall.
        EXPECT_NEAR(m_player->musicVolume(), c.music / 100.0f, 1e-5) << c.name;
        EXPECT_NEAR(m_player->effectsVolume(), c.effects / 100.0f, 1e-5) << c.name;
        EXPECT_EQ(sound->GetSceneMode(), AudioSwitchSceneModeHall) << c.name;
        EXPECT_EQ(sound->getAudioSwitchGameBackground(), AudioSwitchGameEmotionNormal) << c.name;
    }
}

// The manager is destroyed before the file is read, but m_store stays open, so the values have to
// reach the file without the store being closed.
TEST_F(SoundMgrTest, ChangedSettingsAreWrittenToTheFile) {
    {
        const auto sound = Make();
        sound->setBackgroundMusicVolume(55);
        sound->SetEffectsVolume(130);  // clamped
        sound->SetVibrateMode(false);
        sound->SetMuteMode(true);
        // Muting leaves the player's volumes alone: they still show 55 and the clamped 100
        // percent.
        EXPECT_NEAR(m_player->musicVolume(), 0.55f, 1e-5);
        EXPECT_NEAR(m_player->effectsVolume(), 1.0f, 1e-5);
    }
    // A second store on the same path reads the file itself, not the values m_store holds in
    // memory.
    base::SettingsStore reread(m_path.string());
    EXPECT_EQ(reread.GetInt("SoundVolume_Background"), 55);
    EXPECT_EQ(reread.GetInt("SoundVolume_Effects"), 100);
    // Each default is the opposite of the expected value, so a key missing from the file fails the
    // test.
    EXPECT_FALSE(reread.GetBool("Vibrate_EnableMode", true));
    EXPECT_TRUE(reread.GetBool("Sound_MuteMode", false));
}

// The table plays music at 0.7 of the set volume, 70 giving 0.49 and 50 giving 0.35, while effects
// keep their full level.
TEST_F(SoundMgrTest, MusicIsSofterAtTheTable) {
    const auto sound = Make();  // music 70
    sound->doShiftSceneModeSwitch(AudioSwitchSceneModeTable);
    EXPECT_NEAR(m_player->musicVolume(), 0.49f, 1e-5);
    EXPECT_NEAR(m_player->effectsVolume(), 0.80f, 1e-5);
    // Changing the volume at the table keeps the table's scale.
    sound->setBackgroundMusicVolume(50);
    EXPECT_NEAR(m_player->musicVolume(), 0.35f, 1e-5);
    sound->doShiftSceneModeSwitch(AudioSwitchSceneModeHall);
    EXPECT_NEAR(m_player->musicVolume(), 0.50f, 1e-5);
    sound->setBackgroundMusicVolume(70);
    EXPECT_NEAR(m_player->musicVolume(), 0.70f, 1e-5);
    TakeCalls();
    sound->doShiftSceneModeSwitch(AudioSwitchSceneModeHall);  // no change, no call
    EXPECT_TRUE(TakeCalls().empty());
    // Another mode is kept but has no music level of its own.
    sound->doShiftSceneModeSwitch(AudioSwitchSceneModeTable);
    TakeCalls();
    // A value beyond the hall and table modes is stored as it is, but the table's level of 0.49
    // stays in force.
    sound->doShiftSceneModeSwitch(static_cast<AudioSwitchSceneMode>(3));
    EXPECT_EQ(sound->GetSceneMode(), 3);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_NEAR(m_player->musicVolume(), 0.49f, 1e-5);
}

// Muting pauses the track instead of releasing it, which is why unmuting can carry on without a
// new request.
TEST_F(SoundMgrTest, MutedManagerPlaysNothingAndUnmutingResumes) {
    const auto sound = Make();
    sound->doPlayBackgroundMusic(AudioSwitchGameEmotionNormal);
    ASSERT_TRUE(sound->isBackgroundMusicPlaying());
    sound->SetMuteMode(true);
    EXPECT_FALSE(sound->isBackgroundMusicPlaying());
    EXPECT_TRUE(m_record->musicPaused);
    TakeCalls();

    sound->doPlayEffect("System/ButtonClick");
    // Requests made while muted are dropped and not queued: after unmuting, the first track is the
    // one that sounds.
    sound->doPlayBackgroundMusic(AudioSwitchGameEmotionTense);
    sound->preloadBackgroundMusic();
    sound->doResumeSound();
    sound->doPauseSound();
    sound->doShiftSceneModeSwitch(AudioSwitchSceneModeTable);
    sound->doPlayBackgroundMusic(AudioSwitchGameEmotionTense);
    // The scene change is the one request that gets through, so the level is already right for the
    // table (70 × 0.7) when the sound returns.
    const std::vector<std::string> expected = {"setMusicVolume 0.49"};
    EXPECT_EQ(TakeCalls(), expected);
    EXPECT_TRUE(m_record->effects.empty());

    sound->SetMuteMode(false);
    EXPECT_TRUE(sound->isBackgroundMusicPlaying());
    EXPECT_EQ(m_record->music, kTrack1);
}

TEST_F(SoundMgrTest, StoppingWorksWhileMutedSoNoStaleTrackResumes) {
    const auto sound = Make();
    sound->doPlayBackgroundMusic(AudioSwitchGameEmotionNormal);  // the lobby's music
    sound->SetMuteMode(true);
    // A stop has to act even while muted; if it were ignored like a play request, unmuting would
    // resume the lobby's track at the table.
    sound->doStopBackGroundMusic();  // leaving the lobby
    sound->doShiftSceneModeSwitch(AudioSwitchSceneModeTable);
    sound->SetMuteMode(false);  // unmuted at the table
    EXPECT_FALSE(sound->isBackgroundMusicPlaying());
    EXPECT_EQ(m_record->music, "");
}

// The steps run on one manager, so each starts from the track, loop flag and mood the previous one
// left; moving a step changes what later ones should expect.
TEST_F(SoundMgrTest, TableTracksSwitchByMood) {
    struct Step {
        const char* name;
        AudioSwitchSceneMode mode;
        int request;
        bool finishBefore;  // the track ran out before the request
        std::string music;  // "" when none sounds
        bool loop;
        int background;
        // True when the request itself made the backend start a track, which tells a restart from
        // the same track simply playing on.
        bool restarted;
    };
    // In the hall a request starts its track once, even over itself. At the table a silent player
    // loops the track, a different mood plays once over the current one, and the same mood does
    // nothing. A request of -1 changes just the noted mood, so the next calm request loops
    // although track 2 was still sounding. A missing track leaves both mood and music as they
    // were.
    const Step steps[] = {
        {"hall plays once", AudioSwitchSceneModeHall, 1, false, kTrack1, false, 1, true},
        {"hall again restarts", AudioSwitchSceneModeHall, 1, false, kTrack1, false, 1, true},
        {"hall, no track -1", AudioSwitchSceneModeHall, -1, false, kTrack1, false, 1, false},
        {"table, same track playing", AudioSwitchSceneModeTable, 1, false, kTrack1, false, 1,
         false},
        {"table, silent: loops", AudioSwitchSceneModeTable, 1, true, kTrack1, true, 1, true},
        {"table, tense over calm: once", AudioSwitchSceneModeTable, 2, false, kTrack2, false, 2,
         true},
        {"table, tense again: nothing", AudioSwitchSceneModeTable, 2, false, kTrack2, false, 2,
         false},
        {"table, none: only noted", AudioSwitchSceneModeTable, -1, false, kTrack2, false, -1,
         false},
        {"table, calm after none: loops", AudioSwitchSceneModeTable, 1, false, kTrack1, true, 1,
         true},
        {"table, tense over calm again", AudioSwitchSceneModeTable, 2, false, kTrack2, false, 2,
         true},
        {"table, silent, tense: loops", AudioSwitchSceneModeTable, 2, true, kTrack2, true, 2, true},
        {"table, missing track 3", AudioSwitchSceneModeTable, 3, false, kTrack2, true, 2, false},
    };
    const auto sound = Make();
    for (const auto& s : steps) {
        sound->doShiftSceneModeSwitch(s.mode);
        if (s.finishBefore) m_record->finishMusic();
        // Discards calls caused by the scene change, so that only the request can count as a
        // start.
        TakeCalls();
        sound->doPlayBackgroundMusic(static_cast<AudioSwitchGameEmotion>(s.request));
        const std::vector<std::string> calls = TakeCalls();
        bool started = false;
        for (const auto& call : calls) started |= call.rfind("startMusic", 0) == 0;
        EXPECT_EQ(sound->isBackgroundMusicPlaying() ? m_record->music : "", s.music) << s.name;
        EXPECT_EQ(m_record->musicLoop, s.loop) << s.name;
        EXPECT_EQ(sound->getAudioSwitchGameBackground(), s.background) << s.name;
        EXPECT_EQ(started, s.restarted) << s.name;
    }
}

// A name has no extension and is relative to the mp3 folder. Names that are null, empty, absolute
// or climb out with ".." play nothing.
TEST_F(SoundMgrTest, EffectsPlayByNameAndMissingOnesAreSkipped) {
    const auto sound = Make();
    struct Case {
        const char* name;    // nullptr: no name at all
        std::string played;  // "" when nothing plays
    };
    const Case cases[] = {
        {"System/ButtonClick", "/snd/audio/mp3/System/ButtonClick.mp3"},
        {"GameCard/CardClick", "/snd/audio/mp3/GameCard/CardClick.mp3"},
        {"GameCard/effectRocket", ""},  // no such file
        {"", ""},
        {nullptr, ""},
        {"../System/ButtonClick", ""},
        {"/etc/passwd", ""},
    };
    for (const auto& c : cases) {
        // Emptied for each case so that a size of 1 means this request alone.
        m_record->effects.clear();
        sound->doPlayEffect(c.name);
        if (c.played.empty()) {
            EXPECT_TRUE(m_record->effects.empty()) << (c.name ? c.name : "null");
            continue;
        }
        ASSERT_EQ(m_record->effects.size(), 1u) << c.name;
        const auto& effect = m_record->effects.begin()->second;
        EXPECT_EQ(effect.path, c.played);
        EXPECT_FALSE(effect.params.loop);
        EXPECT_EQ(effect.params.pitch, 1.0f);
        EXPECT_EQ(effect.params.pan, 0.0f);
        EXPECT_EQ(effect.params.gain, 1.0f);
    }
    // One character over the limit already gives an empty path, before any file is looked up.
    EXPECT_EQ(SoundMgr::effectPath(std::string(SoundMgr::kMaxEffectName + 1, 'a')), "");
}

// Pausing treats the two kinds of sound differently: music is held and can resume, effects are
// dropped. Stopping also releases the track.
TEST_F(SoundMgrTest, BackgroundPausesAndForegroundResumes) {
    const auto sound = Make();
    sound->doPlayBackgroundMusic(AudioSwitchGameEmotionNormal);
    sound->doPlayEffect("System/ButtonClick");
    // Proves an effect was there, so that the empty list after the pause means something.
    ASSERT_EQ(m_record->effects.size(), 1u);
    sound->doPauseSound();
    EXPECT_TRUE(m_record->musicPaused);
    EXPECT_TRUE(m_record->effects.empty());
    sound->doResumeSound();
    EXPECT_TRUE(sound->isBackgroundMusicPlaying());
    sound->doStopSound();
    EXPECT_FALSE(sound->isBackgroundMusicPlaying());
    EXPECT_EQ(m_record->music, "");  // released
}

TEST_F(SoundMgrTest, PreloadOpensBothTracksUnlessMuted) {
    const auto sound = Make();
    // Building the manager may already have reached the backend; only the preload's own calls
    // should be compared.
    TakeCalls();
    sound->preloadBackgroundMusic();
    const std::vector<std::string> expected = {"loadMusic " + kTrack1, "loadMusic " + kTrack2};
    EXPECT_EQ(TakeCalls(), expected);
}

// The shared manager outlives the test. Handing over another player keeps the same instance, so
// pointers from getInstance() stay valid.
TEST_F(SoundMgrTest, SharedManagerMovesToAHandedPlayer) {
    SoundMgr::useSharedPlayer(m_player);
    ISoundMgr* const shared = SoundMgr::getInstance();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared, SoundMgr::getInstance());
    auto record = std::make_shared<RecordingAudioBackend::Record>();
    // Built without the fixture's resolver: this player stays with the shared manager afterwards,
    // when the fixture is gone.
    auto other =
        std::make_shared<engine::AudioPlayer>(std::make_unique<RecordingAudioBackend>(record));
    SoundMgr::useSharedPlayer(other);
    EXPECT_EQ(shared, SoundMgr::getInstance());
    // The new backend must be told the current volume at the handover. The expected value comes
    // from the getter because this manager was not given m_store.
    EXPECT_NEAR(record->musicVolume, shared->GetBackgroundMusicVolume() / 100.0f, 1e-5);
    shared->setCardLessFlag(true);
    EXPECT_TRUE(shared->getCardLessFlag());
}

}  // namespace
