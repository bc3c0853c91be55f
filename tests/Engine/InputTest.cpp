/*
 * Sends touches, taps, keys and custom events through the director and checks who receives them
 * and in what order. Touches and keys look for a taker from the front of the scene to the back,
 * while custom events go by priority number. Most tests collect the calls in a log or counter held
 * by the test body and compare it at the end. The widget tests build on the same touch path and
 * check when a press turns into a click.
 */
#include <string>
#include <vector>

#include "Engine/Button.h"
#include "Engine/EventDispatcher.h"
#include "Engine/Layer.h"
#include "Engine/ListView.h"
#include "Engine/Menu.h"
#include "Engine/MenuItem.h"
#include "Engine/Panel.h"
#include "EngineFixture.h"

using namespace engine;

using Input = EngineTest;

namespace {

// A full-screen node that logs what it receives.
NodePtr listener(const std::string& name, std::vector<std::string>& log, const bool claims,
                 const bool swallows) {
    auto n = Node::create();
    n->setName(name);
    n->setSize({1280, 800});
    // What the first handler returns decides the rest of the touch: only a listener that claims it
    // hears the moves and the end.
    n->addTouchListener(TouchListener::make(
        [&log, name, claims](const Touch&) {
            log.push_back(name + ":began");
            return claims;
        },
        [&log, name](const Touch&) { log.push_back(name + ":moved"); },
        [&log, name](const Touch&) { log.push_back(name + ":ended"); }, swallows));
    return n;
}

}  // namespace

TEST_F(Input, FrontListenersFirstAndSwallowingStopsTheSearch) {
    auto scene = runScene();
    std::vector<std::string> log;
    auto back = listener("back", log, true, false);
    auto middle = listener("middle", log, true, false);
    auto front = listener("front", log, false, true);  // does not claim: no swallow
    scene->addChild(back, 0);
    scene->addChild(front, 5);
    scene->addChild(middle, 0);  // later arrival at the same z: in front of back
    // The front node has z 5 and is asked first, but declines, so its swallow flag has no effect.
    // Middle and back both claim without swallowing, so both follow the touch to its end.
    director().touchBegan({10, 10});
    director().touchMoved({20, 20});
    director().touchEnded({20, 20});
    EXPECT_EQ(log,
              (std::vector<std::string>{"front:began", "middle:began", "back:began", "middle:moved",
                                        "back:moved", "middle:ended", "back:ended"}));

    log.clear();
    auto cover = Layer::create();
    cover->setBlocksTouches(true);
    scene->addChild(cover, 10);
    director().tap({10, 10});
    EXPECT_TRUE(log.empty());  // the blocking layer swallowed it
    cover->setVisible(false);
    director().tap({10, 10});
    EXPECT_EQ(log.front(), "front:began");  // a hidden cover blocks nothing
}

TEST_F(Input, TouchesArriveInNodeSpace) {
    auto scene = runScene();
    auto hand = Node::create();
    hand->setPosition(100, 0);
    hand->setSize({1083, 290});
    scene->addChild(hand);
    Vec2 got;
    hand->addTouchListener(TouchListener::make([&](const Touch& t) {
        // The hand sits at x = 100, so the world point (150, 40) becomes (50, 40) in its own
        // space.
        got = t.in(*hand);
        return true;
    }));
    director().touchBegan({150, 40});
    EXPECT_EQ(got, Vec2(50, 40));
}

TEST_F(Input, ButtonsClickOnlyWhenReleasedOnThemAndEnabled) {
    auto scene = runScene();
    auto button = Button::create("none.png");
    // The picture does not exist, so the size is set by hand to give the button a known touch
    // area.
    button->setSize({100, 50});
    button->setPosition(640, 400);
    scene->addChild(button);
    int clicks = 0;
    button->setClickHandler([&](Widget&) { ++clicks; });

    director().tap({640, 400});
    EXPECT_EQ(clicks, 1);
    director().touchBegan({640, 400});
    EXPECT_TRUE(button->isHighlighted());
    // The finger is now 260 to the right of the button's position, well outside its width of 100,
    // so the highlight goes and the release does not click.
    director().touchMoved({900, 400});
    EXPECT_FALSE(button->isHighlighted());
    director().touchEnded({900, 400});
    EXPECT_EQ(clicks, 1);
    button->setEnabled(false);
    director().tap({640, 400});
    EXPECT_EQ(clicks, 1);
    button->setEnabled(true);
    button->setVisible(false);
    director().tap({640, 400});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Input, DraggingAListCancelsTheClickOfItsItem) {
    auto scene = runScene();
    auto list = ListView::create({300, 200});
    scene->addChild(list);
    int clicks = 0;
    for (int i = 0; i < 5; ++i) {
        auto item = Button::create("");
        item->setSize({300, 100});
        item->setClickHandler([&](Widget&) { ++clicks; });
        list->pushBack(item);
    }
    // Five items of 100 in a view 200 high: the content is taller than the view, so there is room
    // to scroll.
    EXPECT_EQ(list->innerSize().height, 500);
    const float top = list->offset().y;
    director().touchBegan({150, 150});
    // The finger stays over the list but travels 40 upward, which scrolls the list and takes the
    // click away from the item. The plain tap below, with no movement, still clicks.
    director().touchMoved({150, 190});
    director().touchEnded({150, 190});
    EXPECT_EQ(clicks, 0);
    EXPECT_NE(list->offset().y, top);
    director().tap({150, 150});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Input, MenuRunsTheItemUnderTheFinger) {
    auto scene = runScene();
    auto menu = Menu::create();
    scene->addChild(menu);
    std::vector<int> hits;
    for (int i = 0; i < 3; ++i) {
        auto item = MenuItem::create("", "", "", [&hits, i](MenuItem&) { hits.push_back(i); });
        item->setSize({100, 100});
        // The items sit at x = 100, 250 and 400.
        item->setPosition(100 + 150 * i, 100);
        menu->addChild(item);
    }
    director().tap({250, 100});
    director().touchBegan({100, 100});
    director().touchMoved({400, 100});  // slides to the third
    // The item under the finger at release runs, not the one first pressed, so 0 never appears in
    // the hits.
    director().touchEnded({400, 100});
    director().tap({700, 700});  // nothing there
    EXPECT_EQ(hits, (std::vector<int>{1, 2}));
}

TEST_F(Input, KeyReleasesGoFrontFirstUntilTaken) {
    auto scene = runScene();
    std::vector<std::string> log;
    auto under = Node::create();
    under->setKeyHandler([&](Key k) {
        log.push_back(k == Key::Back ? "under:back" : "under:other");
        // Returning false lets the key travel on to nodes further back; returning true, as the
        // dialog does, ends the search. That is why the second release adds no "under" entry.
        return false;
    });
    auto dialog = Node::create();
    dialog->setKeyHandler([&](Key) {
        log.push_back("dialog");
        return true;
    });
    scene->addChild(under);
    director().keyReleased(Key::Back);
    scene->addChild(dialog, 10);
    director().keyReleased(Key::Back);
    EXPECT_EQ(log, (std::vector<std::string>{"under:back", "dialog"}));
}

TEST_F(Input, CustomEventsByPriorityAndRemovedByNameOrOwner) {
    auto scene = runScene();
    auto& events = director().events();
    std::vector<std::string> log;
    events.addCustomListener(
        "pay", [&](const CustomEvent&) { log.push_back("late"); }, 10);
    events.addCustomListener(
        "pay",
        [&](const CustomEvent& e) { log.push_back("first:" + std::any_cast<std::string>(e.data)); },
        -1);
    auto owner = Node::create();
    events.addCustomListener(
        "pay", [&](const CustomEvent&) { log.push_back("owned"); }, 0, owner.get());
    // Lower numbers run first: -1, 0, then 10, whatever the order of adding. The result counts the
    // listeners that ran. The payload has to be a std::string, because any_cast throws when the
    // held type differs.
    EXPECT_EQ(events.dispatchCustom("pay", std::string("ok")), 3u);
    EXPECT_EQ(log, (std::vector<std::string>{"first:ok", "owned", "late"}));

    // Destroying the owner node takes its listener along, with no call to remove it.
    owner.reset();
    log.clear();
    events.dispatchCustom("pay", std::string("again"));
    EXPECT_EQ(log, (std::vector<std::string>{"first:again", "late"}));

    const int stopper = events.addCustomListener(
        "pay", [&](const CustomEvent& e) { e.stop(); }, -5);
    // The stopper at -5 runs ahead of the others and ends the dispatch, so only it is counted.
    EXPECT_EQ(events.dispatchCustom("pay", std::string()), 1u);
    events.removeCustomListener(stopper);
    events.removeCustomListeners("pay");
    EXPECT_EQ(events.dispatchCustom("pay", std::string()), 0u);
}
