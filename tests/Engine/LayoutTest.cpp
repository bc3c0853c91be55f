#include <string>
#include <vector>

#include "Engine/Button.h"
#include "Engine/CheckBox.h"
#include "Engine/DigitLabel.h"
#include "Engine/LayoutLoader.h"
#include "Engine/ListView.h"
#include "Engine/PageView.h"
#include "Engine/Panel.h"
#include "Engine/Text.h"
#include "Engine/TextField.h"
#include "EngineFixture.h"

using namespace engine;

using Layouts = EngineTest;

namespace {

// The numbers here feed the checks in the first test: the tag of btnHint, the digit cell, the list
// margin and the item height. Change them together.
const char* kTable = R"({
  "layout": 1,
  "root": { "type": "Panel", "name": "root", "size": [1280, 800], "children": [
    { "type": "Panel", "name": "bgBottom", "pos": [0, 0], "size": [1280, 120], "children": [
      { "type": "Text", "name": "txtPrice", "text": "¥6", "fontSize": 28, "pos": [640, 60] },
      { "type": "DigitLabel", "name": "numMulti", "picture": "Game/sprMultiBaseNum.png",
        "cell": [15, 21], "first": "0", "text": "48" }
    ]},
    { "type": "Panel", "name": "OperateCardPanel", "visible": false, "children": [
      { "type": "Button", "name": "btnHint", "tag": 2, "normal": "b.png", "pressed": "bp.png",
        "size": [120, 60], "pos": [640, 200], "title": "提示", "onClick": "onHint" }
    ]},
    { "type": "CheckBox", "name": "btnCommon", "boxPicture": "c.png", "mark": "m.png",
      "size": [80, 40], "pos": [100, 700], "onEvent": "onTab" },
    { "type": "TextField", "name": "editChat", "placeholder": "说点什么", "maxLength": 5,
      "size": [300, 40], "pos": [640, 700] },
    { "type": "ListView", "name": "commonView", "size": [750, 200], "pos": [100, 300], "margin": 5,
      "model": { "type": "Panel", "name": "ChatItem", "size": [750, 50], "children": [
        { "type": "Text", "name": "txt", "text": "phrase" } ] } },
    { "type": "PageView", "name": "pages", "size": [400, 300], "pos": [800, 300], "onEvent": "onPage",
      "children": [ { "type": "Panel", "name": "p0" }, { "type": "Panel", "name": "p1" } ] }
  ]}
})";

}  // namespace

TEST_F(Layouts, BuildTheNamedTreeAndBindHandlers) {
    int hints = 0;
    std::vector<WidgetEvent> tabs;
    std::vector<size_t> pages;
    CallbackRegistry callbacks;
    // The handlers are registered before the load, which binds them by name. This one adds the
    // sender's tag, so a single click giving 2 shows that the button itself, with tag 2, was
    // passed in.
    callbacks.onClick("onHint", [&](Node& sender) { hints += sender.tag(); })
        .onEvent("onTab", [&](Node&, WidgetEvent e) { tabs.push_back(e); })
        .onEvent("onPage", [&](Node& sender, WidgetEvent) {
            pages.push_back(static_cast<PageView&>(sender).currentPage());
        });
    writeFile("res/Game/GameTable.json", kTable);
    LayoutResult r = LayoutLoader::load("res/Game/GameTable.json", callbacks);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.warnings.empty());

    // This reference and the raw pointers found through it stay valid because r shares ownership
    // of the tree.
    Node& root = *r.root;
    auto* price = root.find<Text>("bgBottom/txtPrice");
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->text(), "¥6");
    auto* multi = root.find<DigitLabel>("bgBottom/numMulti");
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->text(), "48");
    // Two digits of 15 by 21 each: 30 wide, 21 high.
    EXPECT_EQ(multi->size(), Size(30, 21));
    auto* hint = root.findDeep<Button>("btnHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->title(), "提示");
    EXPECT_EQ(hint->size(), Size(120, 60));
    auto* field = root.find<TextField>("editChat");
    ASSERT_NE(field, nullptr);
    // The limit of 5 counts characters, not bytes: seven go in and the first five stay, though
    // each takes three bytes in UTF-8.
    field->insertText("一二三四五六七");
    EXPECT_EQ(field->text(), "一二三四五");

    auto scene = runScene();
    scene->addChild(r.root);
    director().tap({640, 200});
    EXPECT_EQ(hints, 0);  // its panel is hidden
    // Showing the parent panel is enough; the button itself was never hidden.
    root.find("OperateCardPanel")->setVisible(true);
    director().tap({640, 200});
    EXPECT_EQ(hints, 2);
    director().tap({100, 700});
    director().tap({100, 700});
    EXPECT_EQ(tabs,
              (std::vector<WidgetEvent>{WidgetEvent::CheckSelected, WidgetEvent::CheckUnselected}));

    auto* list = root.find<ListView>("commonView");
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(list->pushBackDefault());
    EXPECT_EQ(list->itemCount(), 9u);
    // Each default item is a separate copy of the model, so changing one leaves the others alone.
    EXPECT_NE(list->item(0), list->item(1));
    EXPECT_EQ(list->item(8)->name(), "ChatItem");
    // The margin lies only between items: nine rows and eight gaps give 450 + 40 = 490.
    EXPECT_EQ(list->innerSize().height, 9 * 50 + 8 * 5);

    auto* pv = root.find<PageView>("pages");
    ASSERT_NE(pv, nullptr);
    ASSERT_EQ(pv->pageCount(), 2u);
    // Adds a third page, so index 2 exists for the calls below.
    pv->addPage(pv->page(0)->clone());
    director().touchBegan({1100, 450});
    director().touchMoved({950, 450});
    director().touchEnded({950, 450});  // swipe left: next page
    pv->scrollToPage(2);
    pv->scrollToPage(2);  // no change, no event
    // Pages count from zero: the swipe goes from 0 to 1 and the first scroll to 2.
    EXPECT_EQ(pages, (std::vector<size_t>{1, 2}));
}

TEST_F(Layouts, MalformedFilesGiveAClearErrorNamingTheFile) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;  // part of the message
    };
    const std::vector<Case> cases = {
        {"broken JSON", R"({"layout": 1, "root": {"type": "Panel",)", "not valid JSON"},
        {"not a layout", R"({"root": {"type": "Panel"}})", "not a layout file"},
        {"no root", R"({"layout": 1})", "needs a \"root\""},
        {"unknown type",
         R"({"layout": 1, "root": {"type": "Panel", "children": [{"type": "Buton", "name": "b"}]}})",
         "root/children[0] (b): unknown type \"Buton\""},
        {"bad position", R"({"layout": 1, "root": {"type": "Node", "pos": [1, "x"]}})",
         "\"pos\" must be a list of 2"},
        {"huge size", R"({"layout": 1, "root": {"type": "Node", "size": [1e30, 5]}})", "\"size\""},
        {"children not a list", R"({"layout": 1, "root": {"type": "Node", "children": {}}})",
         "\"children\" must be a list"},
        {"digit label without cells",
         R"({"layout": 1, "root": {"type": "DigitLabel", "picture": "d.png"}})", "needs \"cell\""},
        {"bad direction", R"({"layout": 1, "root": {"type": "ListView", "direction": "up"}})",
         "unknown value \"up\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LayoutResult r = LayoutLoader::parse(c.text, "res/Hall/Broken.json");
        EXPECT_FALSE(r.ok());
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the file name.
        EXPECT_EQ(r.error.rfind("res/Hall/Broken.json: ", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
    }
    // Opens 100 nested nodes and closes none. The parser has to come back with an error that names
    // the file.
    std::string deep = R"({"layout": 1, "root": )";
    for (int i = 0; i < 100; ++i) deep += R"({"type": "Node", "children": [)";
    EXPECT_NE(LayoutLoader::parse(deep, "deep.json").error.find("deep.json"), std::string::npos);
}

TEST_F(Layouts, AMissingOrBrokenLayoutLeavesTheScreenUsable) {
    std::string error;
    auto scene = runScene();
    // Passes no handlers, and the file does not exist: the caller still gets a node, and the
    // reason arrives through the last argument.
    NodePtr stand = LayoutLoader::loadOrEmpty("res/Login/LoginScene.json", {}, &error);
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(error, "res/Login/LoginScene.json: layout file not found");
    scene->addChild(stand);
    EXPECT_EQ(stand->findDeep("btnLogin"), nullptr);
    step(0.1f);
    director().tap({640, 400});
}

TEST_F(Layouts, UnknownKeysAndHandlersAreWarnings) {
    const LayoutResult r = LayoutLoader::parse(
        R"({"layout": 1, "root": {"type": "Button", "name": "b", "colour": [1,2,3], "onClick": "nobody"}})",
        "w.json");
    ASSERT_TRUE(r.ok()) << r.error;
    // Stops here if the count is wrong, before the list is indexed. The unknown key is reported
    // ahead of the missing handler.
    ASSERT_EQ(r.warnings.size(), 2u);
    EXPECT_NE(r.warnings[0].find("unknown key \"colour\""), std::string::npos);
    EXPECT_NE(r.warnings[1].find("no handler registered for \"nobody\""), std::string::npos);
}
