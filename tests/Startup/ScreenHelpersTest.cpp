/*
 * Checks the pieces that screens lay over themselves: alerts, question dialogs, touch covers and
 * the loading cover. A test runs a scene in the headless engine, adds a piece, moves time on with
 * step() or taps through the director, then reads the nodes back by tag, name or path. Pointers
 * from the show functions are borrowed from the parent and end with the next show or the closing
 * tap, while tests that look at a piece after its removal hold it by shared pointer.
 */
#include <string>

#include "Engine/Button.h"
#include "Engine/Label.h"
#include "Engine/LoadingBar.h"
#include "Engine/NineSlice.h"
#include "Engine/Sprite.h"
#include "Engine/Text.h"
#include "Global/AlertLayer.h"
#include "Global/BaseLayer.h"
#include "Global/NoTouchLayer.h"
#include "Global/NoTouchLayerColor.h"
#include "Global/QuestionScene.h"
#include "Global/SceneTags.h"
#include "Global/TransitionLayer.h"
#include "ScreenFixture.h"

using namespace engine;

namespace {

class Helpers : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The sizes feed the numbers checked below: the box's 523 gives the text its left edge,
        // and the bar's 600 gives the runner its place.
        writePng(AlertLayer::kBoxPicture, 523, 250);
        writePng(TransitionLayer::kBar, 600, 24);
    }
};

// A layer that counts the touches its covers report.
class CoverOwner : public Layer, public BaseLayer {
public:
    // Counts instead of closing the cover, so a test can tap more than once and see one report for
    // each tap.
    void doHideNoTouchLayer(const Touch&) override { ++ends; }
    int ends = 0;
};

// A button below the covers that counts its clicks.
Button* AddButton(Node& parent, int& clicks) {
    auto button = Button::create("b.png");
    button->setSize({200, 100});
    button->setPosition(640, 400);
    // Keeps a reference to the caller's counter, which must outlive the button.
    button->setClickHandler([&clicks](Widget&) { ++clicks; });
    parent.addChild(button);
    // The raw pointer stays good after the local shared pointer ends, because the parent now holds
    // the button.
    return button.get();
}

}  // namespace

TEST_F(Helpers, AlertKindsReplaceEachOtherUnderOneTag) {
    auto scene = runScene();
    ASSERT_NE(AlertLayer::show(scene.get(), "", ALERT_WAITING), nullptr);
    AlertLayer* const box = AlertLayer::show(scene.get(), "余额不足", ALERT_MESSAGE_BOX);
    ASSERT_NE(box, nullptr);
    int alerts = 0;
    // Counts by tag over the children, since childByTag alone would not reveal a second alert left
    // behind.
    for (const auto& child : scene->children()) alerts += child->tag() == kTagAlertLayer;
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(scene->childByTag(kTagAlertLayer), box);
    EXPECT_EQ(box->z(), AlertLayer::kZOrder);

    // An unknown type takes the old alert away and shows nothing.
    EXPECT_EQ(AlertLayer::show(scene.get(), "x", 7), nullptr);
    EXPECT_EQ(scene->childByTag(kTagAlertLayer), nullptr);
    // A null parent is answered with null, so callers without a scene need no check of their own.
    EXPECT_EQ(AlertLayer::show(nullptr, "x", ALERT_WAITING), nullptr);
}

TEST_F(Helpers, MessageBoxCentresTheBoxAndHangsItsTextFromTheTopLeft) {
    auto scene = runScene();
    auto holder = Node::create();  // a parent away from the origin
    holder->setPosition(100, 50);
    scene->addChild(holder);
    AlertLayer* const alert = AlertLayer::show(holder.get(), "网络不好", ALERT_MESSAGE_BOX);
    auto* box = alert->find<Sprite>("box");
    ASSERT_NE(box, nullptr);
    // The holder is shifted by (100, 50), yet the box sits at the middle of the 1280 by 800
    // screen. A box centred in its parent's coordinates would land at (740, 450).
    EXPECT_EQ(box->worldBox().center(), Vec2(640, 400));

    auto* text = alert->find<Label>("box/text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "网络不好");
    EXPECT_EQ(text->color(), (Color3{255, 253, 221}));
    EXPECT_EQ(text->fontSize(), 30);
    EXPECT_TRUE(text->wraps());
    EXPECT_EQ(text->box(), Size(500, 90));
    const Rect placed = text->boundingBox();
    // The 500 wide text is centred in the 523 wide box: (523 - 500) / 2 = 11.5 on the left.
    EXPECT_FLOAT_EQ(placed.minX(), 11.5f);
    EXPECT_FLOAT_EQ(placed.maxY(), 100);

    auto* figure = alert->find<Sprite>("box/figure");
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->position(), Vec2(260, 207));
    EXPECT_EQ(figure->pictureName(), AlertLayer::kBoxFigure1);
    // Each picture of the figure stays 0.2 s; the second step shows that the pair repeats.
    step(0.2f);
    EXPECT_EQ(figure->pictureName(), AlertLayer::kBoxFigure2);
    step(0.2f);
    EXPECT_EQ(figure->pictureName(), AlertLayer::kBoxFigure1);
}

TEST_F(Helpers, WaitingSpinnerTurnsForever) {
    auto scene = runScene();
    AlertLayer* const alert = AlertLayer::show(scene.get(), "", ALERT_WAITING);
    auto* spinner = alert->find<Sprite>("spinner");
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->position(), Vec2(640, 400));
    EXPECT_EQ(spinner->pictureName(), "Public/AlertLayer/Ani-Waitting/1.png");
    step(0.2f, 6);  // a whole turn and on
    EXPECT_EQ(spinner->pictureName(), "Public/AlertLayer/Ani-Waitting/1.png");
    // Picture 1 came round again after six steps, and one more shows picture 2, so the animation
    // loops rather than stopping at its end.
    step(0.2f);
    EXPECT_EQ(spinner->pictureName(), "Public/AlertLayer/Ani-Waitting/2.png");
}

TEST_F(Helpers, ShortTipSitsOnAStripWiderThanItsTextAndFadesIn) {
    auto scene = runScene();
    AlertLayer* const alert =
        AlertLayer::show(scene.get(), "今天已经领过了", ALERT_SHORT_TIP, {640, 645});
    auto* text = alert->find<Label>("text");
    auto* strip = alert->find<NineSlice>("strip");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(text->position(), Vec2(640, 645));
    EXPECT_EQ(strip->position(), Vec2(640, 645));
    EXPECT_EQ(text->fontSize(), 26);
    // The strip reaches 15 past the text on either side, so its width follows the text and has no
    // fixed value.
    EXPECT_FLOAT_EQ(strip->size().width, text->size().width + 30);
    EXPECT_FLOAT_EQ(strip->size().height, 32);
    EXPECT_FLOAT_EQ(strip->insets().left, 20);
    EXPECT_FLOAT_EQ(strip->insets().right, 20);  // 86 - 20 - 46
    EXPECT_EQ(text->opacity(), 0);
    // The fade takes one second: transparent at the start, in between at 0.5 s, full at 1.0 s.
    step(0.5f);
    EXPECT_GT(text->opacity(), 0);
    EXPECT_LT(text->opacity(), 255);
    step(0.5f);
    EXPECT_EQ(text->opacity(), 255);
    EXPECT_EQ(strip->opacity(), 255);
}

TEST_F(Helpers, CoversSwallowTouchesAndTellTheirDelegateOfEachEnd) {
    auto scene = runScene();
    int clicks = 0;
    AddButton(*scene, clicks);
    auto owner = std::make_shared<CoverOwner>();
    // The order 5 lifts the owner, and the covers inside it, above the button.
    scene->addChild(owner, 5);

    auto plain = NoTouchLayer::create();
    auto dim = NoTouchLayerColor::create(colors::kBlack, 100, 300, 200);
    EXPECT_EQ(plain->size(), Size(1280, 800));
    EXPECT_EQ(dim->size(), Size(300, 200));
    EXPECT_EQ(dim->fillAlpha(), 100);
    EXPECT_EQ(NoTouchLayerColor::create(colors::kBlack, 100)->size(), Size(1280, 800));

    plain->setDelegate(owner.get());
    owner->addChild(plain, 1, kTagModalCover);
    director().tap({640, 400});
    EXPECT_EQ(clicks, 0);
    // One tap gives one report, although the button lies under the same point.
    EXPECT_EQ(owner->ends, 1);
    plain->removeFromParent();

    dim->setPosition(900, 500);  // a small cover still takes every touch
    dim->setDelegate(owner.get());
    owner->addChild(dim, 1);
    director().tap({640, 400});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(owner->ends, 2);
    dim->removeFromParent();
    // With both covers gone the same point reaches the button, which proves that the earlier taps
    // were swallowed and did not simply miss.
    director().tap({640, 400});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Helpers, WhatLiesOnADimCoverKeepsItsOpacity) {
    auto scene = runScene();
    auto cover = NoTouchLayerColor::create(colors::kBlack, 100);
    cover->setName("cover");
    scene->addChild(cover, 0, kTagModalCover);
    AlertLayer::show(cover.get(), "", ALERT_WAITING);
    // A step of no time still draws a frame, which fills the draw records read below.
    step(0);
    const DrawRecord* const fill = director().headless().byNode("cover");
    const DrawRecord* const spinner = director().headless().byNode("spinner");
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(fill->opacity, 100);
    EXPECT_EQ(fill->color, colors::kBlack);
    // The cover's 100 belongs to its own fill. Were it passed on to children, the spinner would be
    // drawn dim as well.
    EXPECT_EQ(spinner->opacity, 255);
}

TEST_F(Helpers, ACoverOutlivingItsDelegateTellsNobody) {
    auto scene = runScene();
    auto cover = NoTouchLayer::create();
    {
        // This is the owner's only shared pointer, so the owner is destroyed at the end of the
        // block while the cover lives on.
        auto owner = std::make_shared<CoverOwner>();
        cover->setDelegate(owner.get());
        EXPECT_EQ(cover->delegate(), owner.get());
    }
    // The cover must notice the destruction by itself; nobody calls setDelegate(nullptr) here.
    EXPECT_EQ(cover->delegate(), nullptr);
    scene->addChild(cover);
    director().tap({640, 400});  // no call into the freed owner (ASan would tell)
}

TEST_F(Helpers, QuestionAnswersByTypeAndButton) {
    struct Case {
        int type;
        const char* button;
        int answer;
    };
    // OK gives 1 and close gives 0 in the types tried. Cancel depends on the type: 2 in type 1,
    // but 0 in types 2 and 0, where it counts the same as closing.
    const Case cases[] = {
        {1, "btnOk", 1},     {1, "btnCancel", 2}, {1, "btnClose", 0}, {2, "btnOk", 1},
        {2, "btnCancel", 0}, {2, "btnClose", 0},  {3, "btnOk", 1},    {0, "btnCancel", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.button);
        auto scene = runScene();
        // Starts at -1 because 0 is a real answer; a callback that was not called can then be told
        // from a close.
        int got = -1;
        QuestionScene* const dialog = QuestionScene::show(
            scene.get(), "温馨提示", "网络连接失败。",
            [&](QuestionScene& d, const int answer) {
                EXPECT_EQ(d.dialogType(), c.type);
                got = answer;
            },
            c.type);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(scene->childByTag(kTagQuestionDialog), dialog);
        auto* button = dialog->findDeep<Button>(c.button);
        ASSERT_NE(button, nullptr);
        tapOn(*button);
        EXPECT_EQ(got, c.answer);
        // The dialog takes itself away after the answer; the callback does nothing to close it.
        EXPECT_EQ(scene->childByTag(kTagQuestionDialog), nullptr);
    }
}

TEST_F(Helpers, QuestionTypesChooseTheButtonsLook) {
    auto scene = runScene();
    QuestionScene* dialog = QuestionScene::show(scene.get(), "t", "x", {}, 1);
    EXPECT_EQ(dialog->okButton()->normalPicture(), "res/public/menuGoHigh1.png");
    EXPECT_EQ(dialog->cancelButton()->normalPicture(), "res/public/menuJoinInVip1.png");

    // This show removes the dialog before it, so the old pointer must be replaced and not used
    // again.
    dialog = QuestionScene::show(scene.get(), "t", "x", {}, 2);
    EXPECT_EQ(dialog->okButton()->normalPicture(), "res/Hall/userInfo/bgButton1.png");
    EXPECT_EQ(dialog->cancelButton()->normalPicture(), "res/Hall/userInfo/bgButton1.png");
    EXPECT_EQ(dialog->cancelButton()->title(), "单机模式");

    dialog = QuestionScene::show(scene.get(), "t", "x", {}, 3);
    const Node* const frame = dialog->okButton()->parent();
    // Type 3 has one button: cancel is hidden and OK moves to the middle of its frame.
    EXPECT_FLOAT_EQ(dialog->okButton()->position().x, frame->size().width / 2);
    EXPECT_FALSE(dialog->cancelButton()->isVisible());
    int alive = 0;
    for (const auto& child : scene->children()) alive += child->tag() == kTagQuestionDialog;
    EXPECT_EQ(alive, 1);  // each show replaced the last

    EXPECT_EQ(dialog->findDeep<Text>("title")->text(), "t");
    EXPECT_EQ(dialog->findDeep<Text>("txtInfo1")->text(), "x");
}

TEST_F(Helpers, QuestionWithoutCallbackClosesAndSwallowsTouchesBelow) {
    auto scene = runScene();
    int clicks = 0;
    AddButton(*scene, clicks);
    QuestionScene* const dialog = QuestionScene::show(scene.get(), "t", "x", {}, 3);
    director().tap({20, 20});  // off the dialog's buttons, on its cover
    // This tap is at the button's place, so the zero below shows that the dialog shields what lies
    // under it.
    director().tap({640, 400});
    EXPECT_EQ(clicks, 0);
    // The callback is empty, and closing must not depend on having one.
    tapOn(*dialog->okButton());
    EXPECT_EQ(scene->childByTag(kTagQuestionDialog), nullptr);
}

namespace {
// Keeps the answers as a list, so a repeated call would show as well as a wrong value.
struct Listener : Node {
    void onAnswer(QuestionScene*, const int answer) { answers.push_back(answer); }
    std::vector<int> answers;
};
}  // namespace

TEST_F(Helpers, QuestionCallsItsTargetOnlyWhileTheTargetLives) {
    auto scene = runScene();
    auto target = std::make_shared<Listener>();
    // Takes a raw target and a member function instead of a callable. The target is not added to
    // the scene, so the test's shared pointer alone keeps it alive.
    auto dialog = QuestionScene::create("t", "x", target.get(), &Listener::onAnswer, 1);
    scene->addChild(dialog);
    tapOn(*dialog->cancelButton());
    EXPECT_EQ(target->answers, std::vector<int>{2});

    auto late = QuestionScene::create("t", "x", target.get(), &Listener::onAnswer, 1);
    scene->addChild(late);
    target.reset();
    tapOn(*late->okButton());  // the target is gone: no call, the dialog still closes
    // The local shared pointer keeps the dialog alive after it leaves the scene, so its parent can
    // still be asked for.
    EXPECT_EQ(late->parent(), nullptr);
}

TEST_F(Helpers, AQuestionWithoutItsLayoutCanStillBeAnswered) {
    // Leaves only the scratch folder in the search path, so the dialog's layout file is not found
    // and the dialog has to provide its buttons without it.
    base::FileUtils::SetSearchPaths({m_dir.string()});
    auto scene = runScene();
    int got = -1;
    QuestionScene* const dialog = QuestionScene::show(
        scene.get(), "t", "x", [&](QuestionScene&, int a) { got = a; }, 1);
    ASSERT_NE(dialog->okButton(), nullptr);
    ASSERT_NE(dialog->closeButton(), nullptr);
    tapOn(*dialog->cancelButton());
    // The answer for cancel in type 1 is the same 2 as with the layout present.
    EXPECT_EQ(got, 2);
}

TEST_F(Helpers, LoadingCoverFillsWrapsAndCarriesTheRunner) {
    auto scene = runScene();
    auto cover = TransitionLayer::create();
    scene->addChild(cover);
    ASSERT_NE(cover->bar(), nullptr);
    EXPECT_EQ(cover->bar()->position(), Vec2(640, 450));
    EXPECT_EQ(cover->percent(), 0);
    step(0.05f, 10);
    // Each 0.05 s step adds 2 percent: ten steps make 20, forty more make 100, and the next one
    // starts again from 0.
    EXPECT_FLOAT_EQ(cover->percent(), 20);
    // The runner stands at the bar's filled end: 20 percent of 600 is 120.
    EXPECT_FLOAT_EQ(cover->figure()->position().x, 20 * 600 / 100.0f);
    EXPECT_EQ(cover->figure()->anchor(), Vec2(0.5f, 0));
    step(0.05f, 40);
    EXPECT_FLOAT_EQ(cover->percent(), 100);
    step(0.05f);
    EXPECT_FLOAT_EQ(cover->percent(), 0);
    EXPECT_EQ(cover->figure()->pictureName(), "Loading/Ani-Loading/1.png");
    step(0.1f);
    EXPECT_EQ(cover->figure()->pictureName(), "Loading/Ani-Loading/2.png");

    int clicks = 0;
    // Put below the cover, so the tap tests the cover and not the order of adding.
    AddButton(*scene, clicks)->setZ(-1);
    director().tap({640, 400});
    EXPECT_EQ(clicks, 0);
}

TEST_F(Helpers, LoadingCoverSlidesOutThenLeaves) {
    auto scene = runScene();
    auto cover = TransitionLayer::create();
    scene->addChild(cover, 0, kTagLoadingCover);
    cover->hide();
    step(0.3f);
    // The cover slides one screen width, 1280, to the left in 0.6 s, so half the time brings it to
    // -640.
    EXPECT_FLOAT_EQ(cover->position().x, -640);
    step(0.3f);
    EXPECT_EQ(cover->position(), Vec2(-1280, 0));
    // Already off the screen but still a child: removal comes later than the end of the slide,
    // within the next 0.4 s.
    EXPECT_NE(scene->childByTag(kTagLoadingCover), nullptr);
    step(0.4f);
    EXPECT_EQ(scene->childByTag(kTagLoadingCover), nullptr);
    EXPECT_FALSE(cover->isVisible());
    const float stopped = cover->percent();
    step(0.5f);
    // Once it has left the scene the fill must stand still. The test's shared pointer is what
    // allows the percentage to be read after removal.
    EXPECT_EQ(cover->percent(), stopped);
}
