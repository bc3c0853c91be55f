// The sub-menu opening the hall's other screens, the guide's pages, and the
// settings dialog working the sound settings at once.

#include <gtest/gtest.h>

#include "FeatureFixture.h"
#include "Global/QuestionScene.h"
#include "Hall/Guide/GuideLayer.h"
#include "Hall/Help/HelpLayer.h"
#include "Hall/Menu/SubMenuLayer.h"
#include "Hall/Notice/NoticeScene.h"
#include "Hall/Settings/GameSettingsLayer.h"
#include "Hall/Settings/VolumeSlider.h"

namespace {

class MenuSettingsTest : public FeatureTest {
protected:
    // Searches every recorded sound call for the name as a substring. Calls stay recorded until
    // clearCalls(), so a check that something was not played must clear them first.
    bool Played(const std::string& name) const {
        for (const std::string& line : sound->calls)
            if (line.find(name) != std::string::npos) return true;
        return false;
    }
};

// Each button opens its window on the host, not inside the menu, and the menu then hides itself.
// Only the notice and help screens have their mode compared; for the others the 0 is a filler.
TEST_F(MenuSettingsTest, MenuOpensEachScreenAndCloses) {
    struct Case {
        const char* button;
        int tag;
        int mode;
    };
    // Two windows appear twice: notices and redeem codes share one tag, as do help and feedback,
    // and only the mode tells them apart.
    const Case cases[] = {
        {"btnSetting", kHallWindowSettings, 0}, {"btnNotice", kHallWindowNotice, 1},
        {"btnRedeem", kHallWindowNotice, 2},    {"btnHelp", kHallWindowHelp, 1},
        {"btnFeedback", kHallWindowHelp, 2},    {"btnFriend", kHallWindowFriend, 0},
        {"btnGuide", kHallWindowGuide, 0}};
    for (const Case& c : cases) {
        // The menu is opened anew each round because every choice closes it.
        auto* const menu = Open<SubMenuLayer>(kHallWindowSubMenu);
        ASSERT_NE(menu, nullptr);
        Tap(menu->root()->findDeep(c.button));
        engine::Node* const opened = host->childByTag(c.tag);
        ASSERT_NE(opened, nullptr) << c.button;
        if (auto* notice = dynamic_cast<NoticeScene*>(opened)) {
            EXPECT_EQ(notice->mode(), c.mode);
        }
        if (auto* help = dynamic_cast<HelpLayer*>(opened)) {
            EXPECT_EQ(help->mode(), c.mode);
        }
        // The menu slides out before it is removed; after 0.6 s it must be gone from the host.
        Step(0.6f);
        EXPECT_EQ(host->childByTag(kHallWindowSubMenu), nullptr) << c.button;
        // Removed by hand, or the next case with the same tag, such as btnRedeem after btnNotice,
        // could find this window instead of its own.
        opened->removeFromParent();
    }
    // A touch outside the panel closes the menu; switching the account asks first.
    auto* menu = Open<SubMenuLayer>(kHallWindowSubMenu);
    engine::Director::instance().tap({200, 200});
    EXPECT_TRUE(menu->isHiding());
    Step(0.6f);
    menu = Open<SubMenuLayer>(kHallWindowSubMenu);
    Tap(menu->root()->findDeep("btnSwitch"));
    auto* const question = dynamic_cast<QuestionScene*>(menu->childByTag(kTagQuestionDialog));
    ASSERT_NE(question, nullptr);
    // While the question is open the menu must stay, for the question is its child and would go
    // with it.
    EXPECT_FALSE(menu->isHiding());
    question->answer(QuestionScene::ANSWER_OK);
    EXPECT_EQ(host->actions.back(), "login");
}

TEST_F(MenuSettingsTest, GuidePagesTurnAndTheLastNextCloses) {
    auto* const guide = Open<GuideLayer>(kHallWindowGuide);
    ASSERT_NE(guide, nullptr);
    ASSERT_EQ(guide->pageCount(), 6u);
    EXPECT_FALSE(Shown(guide->root(), "btnPrev"));
    // Turning back on the first page does nothing: the index is unsigned and must not wrap below
    // 0.
    guide->turn(-1);
    EXPECT_EQ(guide->currentPage(), 0u);
    // Five turns lead from page 0 to page 5, the last of six. One more turn has no page to show
    // and closes the guide instead.
    for (int i = 1; i < 6; ++i) guide->turn(1);
    EXPECT_EQ(guide->currentPage(), 5u);
    EXPECT_TRUE(Shown(guide->root(), "btnPrev"));
    EXPECT_FALSE(guide->isHiding());
    guide->turn(1);
    EXPECT_TRUE(guide->isHiding());
}

TEST_F(MenuSettingsTest, SettingsTakeEffectAtOnceAndAreKept) {
    auto* const settings = Open<GameSettingsLayer>(kHallWindowSettings);
    ASSERT_NE(settings, nullptr);
    ISoundMgr* const soundMgr = SoundMgr::getInstance();
    // The slider must start from the volume in force, or the first touch would seem to jump from a
    // wrong place.
    EXPECT_EQ(settings->musicSlider()->value(), soundMgr->GetBackgroundMusicVolume());
    // Dragging the music slider to its quarter mark.
    const engine::Rect bar = settings->musicSlider()->worldBox();
    const engine::Vec2 from{bar.origin.x + bar.size.width * 0.9f, bar.center().y};
    // The finger ends 10 off the bar's middle line to show that only the horizontal position sets
    // the value: a quarter of the width gives 25.
    const engine::Vec2 to{bar.origin.x + bar.size.width * 0.25f, bar.center().y + 10};
    engine::Director& director = engine::Director::instance();
    director.touchBegan(from);
    // The touch alone, at nine tenths of the width, already sets 90; no movement or release is
    // needed.
    EXPECT_EQ(soundMgr->GetBackgroundMusicVolume(), 90);
    director.touchMoved(to);
    director.touchEnded(to);
    EXPECT_EQ(soundMgr->GetBackgroundMusicVolume(), 25);
    // Volumes run from 0 to 100 in the settings and from 0 to 1 in the sound engine, so 25 becomes
    // 0.25.
    EXPECT_FLOAT_EQ(sound->musicVolume, 0.25f);
    EXPECT_EQ(base::SettingsStore::Shared().GetInt("SoundVolume_Background"), 25);
    EXPECT_EQ(TextOf(settings->root(), "txtMusicValue"), "25");

    // Drops the sounds recorded so far, so an earlier click cannot answer for this one.
    sound->clearCalls();
    // With false the finger is still on the slider: the level changes without a click, which would
    // otherwise repeat all through a drag.
    settings->setEffectsVolume(40, false);
    EXPECT_FALSE(Played("ButtonClick"));
    settings->setEffectsVolume(40, true);  // the finger lets go: a click at the new level
    EXPECT_TRUE(Played("ButtonClick"));
    EXPECT_FLOAT_EQ(sound->effectsVolume, 0.40f);

    Tap(settings->root()->findDeep("chkMute"));
    EXPECT_TRUE(soundMgr->GetMuteMode());
    EXPECT_TRUE(base::SettingsStore::Shared().GetBool("Sound_MuteMode"));
    // While muted the music slider cannot be moved.
    EXPECT_FALSE(settings->musicSlider()->isEnabled());
    Tap(settings->root()->findDeep("chkVibrate"));
    EXPECT_FALSE(soundMgr->GetVibrateMode());
    // The default passed here is true, so only a value really stored as false passes; a missing
    // entry would fail.
    EXPECT_FALSE(base::SettingsStore::Shared().GetBool("Vibrate_EnableMode", true));
    Tap(settings->root()->findDeep("chkMute"));
    EXPECT_FALSE(soundMgr->GetMuteMode());
    // The sound manager is one shared instance, so vibration is switched back on for whatever runs
    // after this test.
    soundMgr->SetVibrateMode(true);
}

}  // namespace
