// The bag against the test web service: cards from the props answer, counts
// as the player reads them, using a prop, and throwing one away only after
// the player has said yes.

#include <gtest/gtest.h>

#include "Engine/PageView.h"
#include "FeatureFixture.h"
#include "Global/QuestionScene.h"
#include "Hall/Bag/BagItemLayer.h"
#include "Hall/Bag/BagScene.h"
#include "Hall/HallWindow/PagedCards.h"

namespace {

// Adds two helpers to the common fixture: one opens the bag with a chosen stock, the other finds a
// card by its prop ID.
class BagTest : public FeatureTest {
protected:
    // `props` is pasted unquoted as the value of "info", so it must be a whole JSON object that
    // maps prop IDs to counts. The answer has to be set before the bag opens, because opening it
    // sends the request.
    BagScene* OpenBag(const std::string& props = R"({"295":2,"600":1})") {
        service.SetAnswer("user_prop_count",
                          R"({"action":"user_prop_count","result":1,"info":)" + props + "}");
        BagScene* const bag = Open<BagScene>(kHallWindowBag);
        EXPECT_NE(bag, nullptr);
        // The call count shows that the request has reached the service, the missing cover that
        // the bag is done with the answer. The count alone can be reached while the answer is
        // still on its way.
        EXPECT_TRUE(
            Until([&] { return CallCount("user_prop_count") == 1 && !bag->hasWaitingCover(); }));
        return bag;
    }
    // Null when no card has the ID, which the tests use to prove that a card is gone. Look a card
    // up again after each answer instead of keeping its pointer.
    static BagItemLayer* Card(BagScene* bag, const int id) {
        for (BagItemLayer* card : bag->cards())
            if (card->propID() == id) return card;
        return nullptr;
    }
};

TEST_F(BagTest, CountsReadAsHoursDaysOrPieces) {
    struct Case {
        int id;
        int count;
        const char* text;
    };
    // Props 601 and 602 are counted in hours: 24 still reads as hours, and above that whole days
    // are shown, rounded down, so 25 gives 1 and 49 gives 2. Prop 295 is counted in pieces, and a
    // count below zero reads as 0.
    for (const Case c : {Case{601, 24, "24小时"}, Case{601, 25, "1天"}, Case{602, 49, "2天"},
                         Case{295, 7, "7"}, Case{295, -3, "0"}})
        EXPECT_EQ(BagItemLayer::CountText(c.id, c.count), c.text) << c.id << " x " << c.count;
}

TEST_F(BagTest, CardsComeFromTheAnswerAndUnknownPropsStayEmpty) {
    // Must be in place before the bag opens: the first two values come back below as the diamond
    // and coin texts.
    HallDataManager::getInstance()->getMyTreasure() = {30, 52000, 0, 0, 0};
    BagScene* const bag = OpenBag(R"({"295":2,"600":1,"99999":4})");
    EXPECT_EQ(service.Last("user_prop_count")->field("password"),
              "0123456789abcdef0123456789abcdef");
    ASSERT_EQ(bag->cards().size(), 3u);
    const BagItemLayer* doubling = Card(bag, 295);
    ASSERT_NE(doubling, nullptr);
    EXPECT_EQ(TextOf(doubling->root(), "txtGoodName"), "翻倍卡×2");
    EXPECT_EQ(TextOf(doubling->root(), "txtGoodCount"), "2");
    // rfind from position 0 can match only at the very start, so this checks the prefix and leaves
    // the rest of the description free.
    EXPECT_EQ(TextOf(doubling->root(), "txtDes").rfind("说明:", 0), 0u);
    EXPECT_FALSE(Shown(doubling->root(), "btnUse"));  // the catalogue says it cannot be used here
    EXPECT_TRUE(Shown(Card(bag, 600)->root(), "btnUse"));
    // An ID without a known prop still takes one of the three places; its card only reports that
    // it is empty.
    EXPECT_TRUE(Card(bag, 99999)->isEmpty());
    EXPECT_EQ(TextOf(bag->root(), "txtCoin"), "52000");
    EXPECT_EQ(TextOf(bag->root(), "txtDiamond"), "30");
    EXPECT_TRUE(PagedCards::dots(*bag->root()).empty());
}

TEST_F(BagTest, SevenPropsMakeTwoPagesWithTwoDots) {
    BagScene* const bag = OpenBag(R"({"7":1,"260":2,"261":3,"293":4,"295":5,"296":6,"297":7})");
    // A page holds six cards, so the seventh starts page two at the first column. The two dots
    // stand 40 apart around x = 620.
    ASSERT_EQ(bag->pageView()->pageCount(), 2u);
    EXPECT_EQ(bag->pageView()->page(1)->children().size(), 1u);
    EXPECT_EQ(bag->pageView()->page(1)->children()[0]->position().x, 60);
    const auto dots = PagedCards::dots(*bag->root());
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0]->position().x, 600);
    EXPECT_EQ(dots[1]->position().x, 640);
}

TEST_F(BagTest, UsingAPropTakesWhatTheServiceSaysAndAddsWhatItGives) {
    BagScene* const bag = OpenBag();
    service.SetAnswer("useprop", R"({"action":"useprop","result":0,"info":"道具不足"})");
    Tap(Card(bag, 600)->root()->findDeep("btnUse"));
    ASSERT_TRUE(Until([&] { return CallCount("useprop") == 1 && !bag->hasWaitingCover(); }));
    EXPECT_EQ(service.Last("useprop")->field("id"), "600");
    EXPECT_EQ(TipOn(bag), "道具不足");
    EXPECT_EQ(HallDataManager::getInstance()->getPropCountById(600), 1);

    // The answer takes three of prop 600 although one is held, and gives 24 of prop 601, for which
    // there was no card before.
    service.SetAnswer("useprop", R"({"action":"useprop","result":1,"id":600,"num":3,)"
                                 R"("add":{"601":24},"info":"使用成功"})");
    Tap(Card(bag, 600)->root()->findDeep("btnUse"));
    ASSERT_TRUE(Until([&] { return CallCount("useprop") == 2 && !bag->hasWaitingCover(); }));
    // Using more than is held leaves nothing, never a negative count.
    EXPECT_EQ(HallDataManager::getInstance()->getPropCountById(600), 0);
    EXPECT_EQ(Card(bag, 600), nullptr);
    ASSERT_NE(Card(bag, 601), nullptr);
    EXPECT_EQ(TextOf(Card(bag, 601)->root(), "txtGoodCount"), "24小时");
    // The tip joins the service's text with the gift. It shows the plain number 24, while the card
    // shows the same count as hours.
    EXPECT_EQ(TipOn(bag), "使用成功获得记牌器（周卡）X24 !");
}

TEST_F(BagTest, DiscardingAsksFirst) {
    // A handler, not a fixed answer: it sends back the ID from the call, so the prop that goes is
    // the one the bag asked to discard.
    service.SetHandler("discardprop", [](const WebCall& call) {
        return R"({"action":"discardprop","result":1,"info":)" + call.field("id") + "}";
    });
    BagScene* const bag = OpenBag();
    Tap(Card(bag, 295)->root()->findDeep("btnGiveUp"));
    auto* question = dynamic_cast<QuestionScene*>(bag->childByTag(kTagQuestionDialog));
    ASSERT_NE(question, nullptr);
    question->answer(QuestionScene::ANSWER_CLOSE);
    Step(0.2f);
    EXPECT_EQ(CallCount("discardprop"), 0u);
    EXPECT_EQ(bag->cards().size(), 2u);

    Tap(Card(bag, 295)->root()->findDeep("btnGiveUp"));
    // The second tap puts up a question of its own, so it is looked up anew; the first was closed
    // by its answer.
    question = dynamic_cast<QuestionScene*>(bag->childByTag(kTagQuestionDialog));
    ASSERT_NE(question, nullptr);
    question->answer(QuestionScene::ANSWER_OK);
    ASSERT_TRUE(Until([&] { return CallCount("discardprop") == 1 && !bag->hasWaitingCover(); }));
    EXPECT_EQ(service.Last("discardprop")->field("id"), "295");
    EXPECT_EQ(Card(bag, 295), nullptr);
    // Both pieces go with one request: the count falls from 2 to 0, not to 1.
    EXPECT_EQ(HallDataManager::getInstance()->getPropCountById(295), 0);
}

}  // namespace
