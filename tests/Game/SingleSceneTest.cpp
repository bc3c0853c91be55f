// The offline room choice: the player's offline identity from the settings,
// the menu and its panels, the back key, and the two rooms.

#include "Engine/Label.h"
#include "Engine/MenuItem.h"
#include "Hall/SingleScene.h"
#include "TableTestFixture.h"

namespace {

class SingleSceneTest : public TableTest {
protected:
    SingleScene* open() {
        director().runWithScene(SingleScene::scene());
        step();
        return dynamic_cast<SingleScene*>(director().runningScene()->childByTag(kTagSingleScene));
    }
    std::string text(const char* name) {
        auto* label = director().runningScene()->findDeep<engine::Label>(name);
        return label != nullptr ? label->text() : "";
    }
    void tapNamed(const char* name) { tapNode(*director().runningScene()->findDeep(name)); }
};

TEST_F(SingleSceneTest, TheOfflineIdentityComesFromTheSettings) {
    struct Case {
        const char* storedName;
        const char* storedScore;
        const char* account;
        std::string name, score, stored;
    };
    for (const Case& c : {Case{nullptr, nullptr, "", "kx1700000000", "0", "kx1700000000"},
                          Case{nullptr, nullptr, "zhangsan", "zhangsan", "0", ""},
                          Case{"老王", "1250", "zhangsan", "老王", "1250", "老王"},
                          Case{"", "", "", "kx1700000000", "0", "kx1700000000"}}) {
        base::SettingsStore& store = base::SettingsStore::Shared();
        store.Clear();
        if (c.storedName != nullptr) store.SetString(SingleScene::kKeyName, c.storedName);
        if (c.storedScore != nullptr) store.SetString(SingleScene::kKeyScore, c.storedScore);
        SetHallText(g_pszUserAccount, c.account);
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(text("ttfSingleName"), c.name);
        EXPECT_EQ(text("ttfSingleScore"), c.score);
        // A made-up name is kept for next time; the account's is not.
        EXPECT_EQ(store.GetString(SingleScene::kKeyName), c.stored);
    }
}

TEST_F(SingleSceneTest, MenuPanelsAndTheBackKey) {
    SingleScene* scene = open();
    ASSERT_NE(scene, nullptr);
    tapNamed("btnSingleMenu");
    step(20);
    EXPECT_TRUE(scene->isMenuOpen());
    // A touch elsewhere closes the menu first.
    tap({640, 650});
    EXPECT_FALSE(scene->isMenuOpen());
    step(20);
    EXPECT_FALSE(director().runningScene()->findDeep("SingleMenu")->isVisible());
    // Help, then the back key: ignored while the panel is open.
    tapNamed("btnSingleMenu");
    step(20);
    tapNamed("btnSingleHelp");
    EXPECT_TRUE(director().runningScene()->findDeep("HelpPanel")->isVisible());
    director().keyReleased(engine::Key::Back);
    step();
    EXPECT_FALSE(director().hasEnded());
    tapNamed("btnHelpClose");
    EXPECT_FALSE(director().runningScene()->findDeep("HelpPanel")->isVisible());
    // The back key on the screen itself quits the whole-scene room choice.
    director().keyReleased(engine::Key::Back);
    step();
    EXPECT_TRUE(director().hasEnded());
}

TEST_F(SingleSceneTest, EachRoomStartsAnOfflineTableOfItsKind) {
    for (const int room : {0, 1}) {
        open();
        tapNamed(room == 0 ? "btnSingleRoom0" : "btnSingleRoom1");
        step();
        EXPECT_TRUE(g_bIsOfflineMode);
        EXPECT_EQ(g_nCurrentGameKind, room);
        EXPECT_EQ(g_nCurrentServerType, kServerTypeOffline);
        ASSERT_NE(tableScene(), nullptr);
        ASSERT_TRUE(stepUntil(
            [&] { return table() != nullptr && table()->getGamePhase() == PHASE_DEALING; }, 10));
        // Leaving an offline table comes back here.
        table()->onMenuGameTopIcon(3);
        step(2);
        EXPECT_EQ(director().runningScene()->tag(), kTagSingleScene);
    }
}

}  // namespace
