// Scene transitions (what is drawn and heard meanwhile, when the arriving
// scene has arrived, input held back, a change during one) and the purge of
// frames and pictures nothing shows any more.

#include "Engine/FrameCache.h"
#include "Engine/HeadlessBackend.h"
#include "Engine/Sprite.h"
#include "EngineFixture.h"

using namespace engine;

using Transitions = EngineTest;

namespace {

// A scene with one full-screen sprite named after it and a log of its life.
std::shared_ptr<Scene> Logged(const std::string& name, std::vector<std::string>& log) {
    auto s = Scene::create();
    auto face = Sprite::create(name + ".png");
    face->setName(name);
    face->setAnchor({0, 0});
    s->addChild(face);
    s->setEnterHandler([&log, name](Node&) { log.push_back(name + " enter"); });
    s->setExitHandler([&log, name](Node&) { log.push_back(name + " exit"); });
    s->setArrivedHandler([&log, name](Node&) { log.push_back(name + " arrived"); });
    return s;
}

}  // namespace

TEST_F(Transitions, WithoutOneTheSceneArrivesAsItEnters) {
    std::vector<std::string> log;
    director().runWithScene(Logged("login", log));
    step(0);
    EXPECT_EQ(log, (std::vector<std::string>{"login enter", "login arrived"}));
    // A node added later to a scene that has arrived hears it at once.
    int arrived = 0;
    auto late = Node::create();
    late->setArrivedHandler([&](Node&) { ++arrived; });
    director().runningScene()->addChild(late);
    EXPECT_EQ(arrived, 1);
    // The scene it replaces is gone by the time the next one has arrived (its pictures free).
    std::weak_ptr<Node> login = director().runningScene()->shared();
    late.reset();
    auto hall = Logged("hall", log);
    bool loginGone = false;
    hall->setArrivedHandler([&](Node&) { loginGone = login.expired(); });
    director().replaceScene(hall);
    step(0);
    EXPECT_TRUE(loginGone);
    director().reset();
}

TEST_F(Transitions, AFadeDrawsBothScenesAndTheSceneArrivesAtItsEnd) {
    std::vector<std::string> log;
    auto login = Logged("login", log);
    director().runWithScene(login);
    step(0);
    std::weak_ptr<Node> gone = login;
    login.reset();
    auto hall = Logged("hall", log);
    int hallTicks = 0;
    hall->schedule("t", 0.1f, [&](float) { ++hallTicks; });
    bool tapped = false;
    hall->addTouchListener(TouchListener::make([&](const Touch&) { return tapped = true; }));
    log.clear();
    director().replaceScene(hall, Transition::fade(1.0f));
    struct Look {
        float at;           // seconds into the fade
        const char* shown;  // the scene drawn
        uint8_t cover;      // the black over it
    };
    for (const Look look :
         {Look{0.25f, "login", 128}, Look{0.5f, "hall", 255}, Look{0.75f, "hall", 128}}) {
        SCOPED_TRACE(look.at);
        step(0.25f);
        const auto& records = director().headless().records();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.front().nodeName, look.shown);
        const DrawRecord* cover = director().headless().byNode("transition");
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(cover->opacity, look.cover);
        EXPECT_EQ(cover->rect, Rect(0, 0, 1280, 800));
        EXPECT_TRUE(director().inTransition());
        director().tap({640, 400});
        EXPECT_FALSE(tapped) << "no touch during a transition";
    }
    // The old scene left and the new one runs at once; it arrives when the fade ends.
    EXPECT_EQ(log, (std::vector<std::string>{"login exit", "hall enter"}));
    EXPECT_GT(hallTicks, 5);
    step(0.25f);
    EXPECT_FALSE(director().inTransition());
    EXPECT_EQ(log.back(), "hall arrived");
    EXPECT_EQ(director().headless().byNode("transition"), nullptr);
    EXPECT_EQ(director().headless().byNode("login"), nullptr);
    EXPECT_TRUE(gone.expired()) << "the replaced scene is released";
    director().tap({640, 400});
    EXPECT_TRUE(tapped);
    director().reset();
}

TEST_F(Transitions, SlidesPushAndPopAndAChangeMeanwhileEndsTheTransitionFirst) {
    std::vector<std::string> log;
    director().runWithScene(Logged("hall", log));
    step(0);
    director().pushScene(Logged("table", log), Transition::slide(0.5f));
    step(0.25f);
    // Half way: the hall half out to the left, the table half in from the right.
    EXPECT_EQ(director().headless().byNode("hall")->rect.origin.x, -640);
    EXPECT_EQ(director().headless().byNode("table")->rect.origin.x, 640);
    step(0.25f);
    EXPECT_EQ(director().headless().byNode("table")->rect.origin.x, 0);
    EXPECT_EQ(director().headless().byNode("hall"), nullptr);
    // Back to the hall the other way; a replace asked for half way ends the slide first.
    log.clear();
    director().popScene(Transition::slideBack(0.5f));
    step(0.25f);
    EXPECT_EQ(director().headless().byNode("hall")->rect.origin.x, -640);
    EXPECT_EQ(director().headless().byNode("table")->rect.origin.x, 640);
    director().replaceScene(Logged("login", log));
    step(0);
    EXPECT_EQ(log, (std::vector<std::string>{"table exit", "hall enter", "hall arrived",
                                             "hall exit", "login enter", "login arrived"}));
    EXPECT_FALSE(director().inTransition());
    director().reset();
}

TEST_F(Transitions, UnusedFramesAndPicturesArePurged) {
    writePng("Game/sheet.png", 100, 50);
    writeFile(
        "Game/sheet.json",
        R"({"texture": "sheet.png", "frames": {"a.png": [0, 0, 50, 50], "b.png": [50, 0, 50, 50]}})");
    writePng("Game/lone.png", 10, 10);
    FrameCache& frames = FrameCache::shared();
    ASSERT_TRUE(frames.addSheet("Game/sheet.json"));
    auto shown = Sprite::create("b.png");
    auto lone = Sprite::create("Game/lone.png");
    (void)TextureCache::shared().get("Game/other.png");
    // A sheet one of whose frames shows stays whole; a picture that shows stays.
    PurgeUnusedPictures();
    EXPECT_TRUE(frames.has("a.png"));
    EXPECT_TRUE(frames.hasSheet("Game/sheet.json"));
    EXPECT_NE(TextureCache::shared().find("Game/lone.png"), nullptr);
    EXPECT_EQ(TextureCache::shared().find("Game/other.png"), nullptr) << "nothing showed it";
    // Nothing shows the sheet any more: its frames and picture go, and it can be read again.
    shown.reset();
    PurgeUnusedPictures();
    EXPECT_FALSE(frames.has("a.png"));
    EXPECT_FALSE(frames.has("b.png"));
    EXPECT_FALSE(frames.hasSheet("Game/sheet.json"));
    EXPECT_EQ(TextureCache::shared().find("Game/sheet.png"), nullptr);
    EXPECT_NE(TextureCache::shared().find("Game/lone.png"), nullptr);
    ASSERT_TRUE(frames.addSheet("Game/sheet.json"));
    EXPECT_EQ(Sprite::create("a.png")->pictureName(), "a.png");
    EXPECT_FALSE(Sprite::create("a.png")->isMissing());
}
