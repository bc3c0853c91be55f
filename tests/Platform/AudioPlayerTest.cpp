/*
 * Checks how AudioPlayer turns requests for music, effects and volumes into backend calls. Most
 * tests run it on a recording backend whose shared Record keeps the calls in order together with
 * the current music and the live effects, so they can compare exact call sequences as well as
 * state. A resolver stands between the name a test gives and the path the backend sees. The last
 * test runs the same player on the SDL backend with a WAV file made on the spot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>

#include "Base/Log.h"
#include "Engine/AudioPlayer.h"
#include "Engine/RecordingAudioBackend.h"
#include "Engine/Sdl/SdlAudioBackend.h"

namespace {

using engine::AudioPlayer;
using engine::EffectParams;
using engine::RecordingAudioBackend;
using Calls = std::vector<std::string>;

// Collects what is logged while it lives (once-only lines start afresh).
class LogCapture {
public:
    // Once-only lines are forgotten first, so that a line already caused by an earlier test is
    // logged again and can be counted here.
    LogCapture() {
        base::Log::ForgetOnce();
        base::Log::SetSink(
            [this](base::LogLevel, const std::string& line) { m_lines.push_back(line); });
    }
    // The sink lambda holds this object, so it is taken out before m_lines goes away.
    ~LogCapture() { base::Log::SetSink({}); }
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

class AudioPlayerTest : public testing::Test {
protected:
    // The resolver reads m_absent through this at each call, so a test can mark names as missing
    // after construction. clearCalls drops whatever reached the backend while the player was being
    // built, so each test starts with an empty call list.
    AudioPlayerTest()
        : m_record(std::make_shared<RecordingAudioBackend::Record>()),
          m_player(std::make_unique<RecordingAudioBackend>(m_record),
                   [this](const std::string& path) {
                       // A name in m_absent resolves to an empty path, which the player reports as
                       // not found; "bg1.mp3" becomes "/res/bg1.mp3".
                       return m_absent.count(path) != 0 ? std::string() : "/res/" + path;
                   }) {
        m_record->clearCalls();
    }

    // Shared with the backend that the player owns, so a test can both read what happened there
    // and set up failures.
    std::shared_ptr<RecordingAudioBackend::Record> m_record;
    std::set<std::string> m_absent;
    AudioPlayer m_player;
};

TEST_F(AudioPlayerTest, MusicPlaysPausesResumesAndStops) {
    EXPECT_TRUE(m_player.playMusic("bg1.mp3", true));
    EXPECT_TRUE(m_player.isMusicPlaying());
    EXPECT_TRUE(m_record->musicLoop);

    m_player.pauseMusic();
    EXPECT_FALSE(m_player.isMusicPlaying());
    EXPECT_TRUE(m_player.isMusicPaused());
    m_player.pauseMusic();  // already paused: nothing more
    m_player.resumeMusic();
    EXPECT_TRUE(m_player.isMusicPlaying());
    m_player.stopMusic();
    EXPECT_FALSE(m_player.isMusicPlaying());
    m_player.resumeMusic();  // stopped music does not come back on resume
    EXPECT_FALSE(m_player.isMusicPlaying());

    // Pause and resume were each called twice but appear once: the second pause and the resume
    // after the stop must not reach the backend.
    EXPECT_EQ(m_record->calls, (Calls{"loadMusic /res/bg1.mp3", "startMusic /res/bg1.mp3 loop",
                                      "pauseMusic", "resumeMusic", "stopMusic"}));
}

TEST_F(AudioPlayerTest, SwitchingTracksReloadsOnlyADifferentTrack) {
    m_player.playMusic("bg1.mp3", true);
    // Same track with another loop flag: it is stopped and started again, but the expected list
    // has no second loadMusic for it.
    m_player.playMusic("bg1.mp3", false);
    m_player.playMusic("bg2.mp3", false);
    m_player.stopMusic(/*release=*/true);
    EXPECT_EQ(m_record->calls,
              (Calls{"loadMusic /res/bg1.mp3", "startMusic /res/bg1.mp3 loop", "stopMusic",
                     "startMusic /res/bg1.mp3 once", "stopMusic", "loadMusic /res/bg2.mp3",
                     "startMusic /res/bg2.mp3 once", "stopMusic", "unloadMusic"}));
    EXPECT_EQ(m_record->music, "");
}

TEST_F(AudioPlayerTest, TrackThatRunsOutIsNoLongerPlaying) {
    m_player.playMusic("bg2.mp3", false);
    // The track ends in the backend without a stop from the player, so the player cannot answer
    // from its own last command alone.
    m_record->finishMusic();
    EXPECT_FALSE(m_player.isMusicPlaying());
    m_record->clearCalls();
    m_player.pauseMusic();  // nothing sounds: nothing to pause
    EXPECT_TRUE(m_record->calls.empty());
}

TEST_F(AudioPlayerTest, PreloadNeverCutsTheMusicThatSounds) {
    EXPECT_TRUE(m_player.preloadMusic("bg1.mp3"));
    m_player.playMusic("bg1.mp3", true);
    // A preload during playback still returns true, yet it must leave no loadMusic in the list and
    // bg1 as the current music.
    EXPECT_TRUE(m_player.preloadMusic("bg2.mp3"));
    EXPECT_TRUE(m_player.isMusicPlaying());
    EXPECT_EQ(m_record->music, "/res/bg1.mp3");
    EXPECT_EQ(m_record->calls, (Calls{"loadMusic /res/bg1.mp3", "startMusic /res/bg1.mp3 loop"}));
}

TEST_F(AudioPlayerTest, MissingOrBrokenFilesAreSkippedAndLoggedOnce) {
    LogCapture log;
    // Two ways to fail: names in m_absent get no path from the resolver, while "broken.mp3" gets
    // one and is then refused by the backend.
    m_absent = {"gone.mp3", "Card/none.mp3"};
    m_record->missing = {"/res/broken.mp3"};

    EXPECT_FALSE(m_player.playMusic("gone.mp3", true));
    EXPECT_FALSE(m_player.playMusic("gone.mp3", true));
    EXPECT_EQ(m_player.playEffect("Card/none.mp3"), 0);
    EXPECT_EQ(m_player.playEffect("Card/none.mp3"), 0);
    EXPECT_EQ(m_player.playEffect(""), 0);
    EXPECT_FALSE(m_player.playMusic("broken.mp3", false));
    EXPECT_FALSE(m_player.isMusicPlaying());
    EXPECT_EQ(m_player.playEffect("broken.mp3"), 0);

    // Seven refused calls leave two lines, one for each unresolved name. The empty name and the
    // file refused by the recording backend add none.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"sound file not found: gone.mp3",
                                                     "sound file not found: Card/none.mp3"}));
}

TEST_F(AudioPlayerTest, EffectsHaveTheirOwnIdsAndStopOneByOne) {
    const int click = m_player.playEffect("click.mp3");
    const int deal = m_player.playEffect("deal.mp3", EffectParams{.loop = true});
    // The same file again needs an id of its own; otherwise stopping the first click would also
    // end this one.
    const int again = m_player.playEffect("click.mp3");
    EXPECT_GT(click, 0);
    EXPECT_EQ(std::set<int>({click, deal, again}).size(), 3u);
    EXPECT_TRUE(m_record->effects.at(deal).params.loop);

    m_player.stopEffect(click);
    EXPECT_EQ(m_record->effects.count(click), 0u);
    EXPECT_EQ(m_record->effects.count(again), 1u);
    m_player.stopEffect(0);  // "not played" ids are ignored
    m_player.stopAllEffects();
    EXPECT_TRUE(m_record->effects.empty());
}

TEST_F(AudioPlayerTest, VolumesAndEffectParametersAreBounded) {
    // NaN compares false with everything, so a clamp built on plain comparisons can let it
    // through; here it has to end up as 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float given;
        float kept;
    };
    for (const Case c :
         {Case{0.49f, 0.49f}, Case{-0.5f, 0.0f}, Case{1.5f, 1.0f}, Case{nan, 0.0f}}) {
        SCOPED_TRACE(c.given);
        m_player.setMusicVolume(c.given);
        m_player.setEffectsVolume(c.given);
        EXPECT_FLOAT_EQ(m_player.musicVolume(), c.kept);
        EXPECT_FLOAT_EQ(m_record->musicVolume, c.kept);
        EXPECT_FLOAT_EQ(m_player.effectsVolume(), c.kept);
        EXPECT_FLOAT_EQ(m_record->effectsVolume, c.kept);
    }
    // A pitch of -2 is replaced by the neutral 1 rather than pulled to the nearest bound, while a
    // pan of 7 becomes 1 and a NaN gain becomes 0.
    const int id = m_player.playEffect("x.mp3", EffectParams{false, -2.0f, 7.0f, nan});
    const EffectParams& sent = m_record->effects.at(id).params;
    EXPECT_FLOAT_EQ(sent.pitch, 1.0f);
    EXPECT_FLOAT_EQ(sent.pan, 1.0f);
    EXPECT_FLOAT_EQ(sent.gain, 0.0f);
}

// A short silent PCM WAV file.
std::string WriteWav(const std::string& path) {
    // At 44100 samples a second this is 0.1 s; one channel of two bytes a sample gives 8820 data
    // bytes.
    const uint32_t samples = 4410;
    const uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // Both helpers write the bytes as they lie in memory. WAV fields are little-endian, so this
    // counts on a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 36 remaining header bytes plus 8820
    // of data make 8856.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(44100 * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    const std::string silence(dataBytes, '\0');
    out.write(silence.data(), dataBytes);
    return path;
}

TEST(SdlAudioBackendTest, PlaysFilesThatExistAndLogsMissingOnesOnce) {
    // Has to be set before the backend opens its device, since SDL reads the driver name at that
    // point.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    LogCapture log;
    const std::string wav = WriteWav(std::string(ZEVAD_BINARY_DIR) + "/test_tone.wav");
    AudioPlayer player(std::make_unique<engine::SdlAudioBackend>());
    // The cast is unchecked and holds because the player was given exactly this backend type just
    // above.
    auto& backend = static_cast<engine::SdlAudioBackend&>(player.backend());
    ASSERT_TRUE(backend.isOpen()) << "the dummy audio driver must open";

    EXPECT_TRUE(player.playMusic(wav, true));
    EXPECT_TRUE(player.isMusicPlaying());
    player.pauseMusic();
    player.resumeMusic();
    player.stopMusic(true);
    EXPECT_FALSE(player.isMusicPlaying());

    const int first = player.playEffect(wav, EffectParams{.loop = true});
    const int second = player.playEffect(wav, EffectParams{.loop = true});
    EXPECT_GT(first, 0);
    EXPECT_NE(first, second);
    player.stopEffect(first);
    player.setEffectsVolume(0.5f);
    player.stopAllEffects();

    EXPECT_FALSE(player.playMusic("/nonexistent/bg.mp3", true));
    EXPECT_FALSE(player.playMusic("/nonexistent/bg.mp3", true));
    EXPECT_EQ(player.playEffect("/nonexistent/fx.mp3"), 0);
    EXPECT_EQ(player.playEffect("/nonexistent/fx.mp3"), 0);
    // Four failed calls on two paths: each path is logged once, whether it was asked for as music
    // or as an effect.
    EXPECT_EQ(log.Lines().size(), 2u);
}

}  // namespace
