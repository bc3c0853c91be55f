// Every hall feature screen in a real (offscreen) SDL window with the
// generated pictures, filled from the test web service: screenshots for
// looking at, written to <build>/screens/features_<screen>.png. The dialog's
// place is checked by its pixels on one of them.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Engine/Sdl/SdlDrawSink.h"
#include "Engine/Sdl/SdlTextMetrics.h"
#include "Engine/Sdl/SdlWindow.h"
#include "Engine/Sprite.h"
#include "Engine/TextField.h"
#include "Engine/TextMetrics.h"
#include "Features/FeatureFixture.h"
#include "Global/QuestionScene.h"
#include "Hall/Arena/ArenaEnterTipsScene.h"
#include "Hall/Arena/ArenaEntranceLayer.h"
#include "Hall/Bag/BagItemLayer.h"
#include "Hall/Bag/BagScene.h"
#include "Hall/Exchange/ExchangeItemLayer.h"
#include "Hall/Exchange/ExchangeShopScene.h"
#include "Hall/Friends/FriendLayer.h"
#include "Hall/Info/UserInfoLayer.h"
#include "Hall/Lottery/LotteryScene.h"
#include "Hall/Mail/MailItemLayer.h"
#include "Hall/Mail/MailScene.h"
#include "Support/PngImage.h"

namespace {

// Puts a real window, text metrics and draw sink under the stage that FeatureTest builds. Screens
// are opened and fed as in the other feature tests, but their frames end up as pixels that Shot
// can save.
class FeatureScreensTest : public FeatureTest {
protected:
    void SetUp() override {
        // SDL picks its video driver when video starts, so this has to be set before the window is
        // opened.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        FeatureTest::SetUp();
        m_dir = std::string(ZEVAD_BINARY_DIR) + "/screens";
        std::filesystem::create_directories(m_dir);
        base::FileUtils::SetSearchPaths({std::string(ZEVAD_BINARY_DIR) + "/res-gen",
                                         std::string(ZEVAD_SOURCE_DIR),
                                         std::string(ZEVAD_SOURCE_DIR) + "/res"});
        // Pictures cached under earlier search paths would be found before the files the new paths
        // lead to.
        engine::TextureCache::shared().clear();
        std::string error;
        m_window = engine::SdlWindow::open(engine::SdlWindow::Options{}, &error);
        // A fatal failure here skips the test body, but TearDown still runs; it copes with the
        // window and sink being null.
        ASSERT_NE(m_window, nullptr) << error;
        engine::TextMetrics::install(std::make_shared<engine::SdlTextMetrics>(*m_window));
        m_sink = std::make_unique<engine::SdlDrawSink>(*m_window);
        engine::Director::instance().setDrawSink(m_sink.get());
        // The hall behind the screens.
        auto hall = engine::Sprite::create("res/public/sprBackground2.png");
        // The middle of the 1280 x 800 stage; the child order of -10 below keeps the hall behind
        // the screens.
        hall->setPosition(640, 400);
        host->addChild(hall, -10);
    }
    void TearDown() override {
        // The director was given a bare pointer to the sink, so it must let go before the sink is
        // destroyed. Metrics and sink were both built on the window, which therefore goes after
        // them.
        engine::Director::instance().setDrawSink(nullptr);
        engine::TextMetrics::install(nullptr);
        m_sink.reset();
        m_window.reset();
        FeatureTest::TearDown();
    }
    std::string Shot(const std::string& name) {
        const std::string path = m_dir + "/features_" + name + ".png";
        // The request comes first because the picture is taken from the next frame drawn. A failed
        // shot is reported without ending the test, so the remaining screens still get theirs.
        m_sink->requestScreenshot(path);
        engine::Director::instance().frame(kFrame);
        EXPECT_TRUE(m_sink->lastScreenshotOk()) << name;
        return path;
    }
    void Close(engine::Node* window) {
        // Null is accepted, but the step below runs either way, giving the stage a frame without
        // the window before the next one opens.
        if (window != nullptr) window->removeFromParent();
        Step(0.1f);
    }
    bool Settled(HallWindow* window) {
        // True once the window's waiting cover is gone, false if Until gives up first. The window
        // must not be null.
        return Until([&] { return !window->hasWaitingCover(); });
    }

    std::string m_dir;
    // Declared before the sink, so that even without TearDown the sink would be destroyed first.
    std::unique_ptr<engine::SdlWindow> m_window;
    std::unique_ptr<engine::SdlDrawSink> m_sink;
};

// Walks through the screens one after another on one host and one data store. A canned answer is
// set before the step that asks for it, then the test waits, takes the shot and closes the window
// so that it does not show in the next picture. Store values and answer counts carry over from
// screen to screen.
TEST_F(FeatureScreensTest, EveryScreen) {
    HallDataManager& store = *HallDataManager::getInstance();
    store.getMyTreasure() = {30, 52000, 5, 3, 2};
    store.getSignInfo() = {2, false};
    store.getMyHallInfo().nFaceID = 3;

    service.SetAnswer(
        "get_user_email",
        R"({"action":"get_user_email","result":1,"info":[)"
        R"({"ID":1,"SenderID":0,"Caption":"欢迎来到游戏大厅","Content":"亲爱的玩家，欢迎来到游戏大厅！这是系统送给您的新手礼包，请查收附件。祝您游戏愉快！","IsRead":0,"Attach":"金币X1000","OverDate":0},)"
        R"({"ID":2,"SenderID":10002,"Caption":"好友来信：一起打牌吧","Content":"","IsRead":1,"Attach":"","OverDate":0},)"
        R"({"ID":3,"SenderID":0,"Caption":"竞技场奖励","Content":"","IsRead":0,"Attach":"话费券X5","OverDate":0}]})");
    auto* const mail = Open<MailScene>(kHallWindowMail);
    ASSERT_TRUE(Until([&] { return mail->isReady(); }));
    Tap(mail->items()[0]->root()->findDeep("tapArea"));
    // Waits a second time so that whatever the tap started has finished before the shot.
    ASSERT_TRUE(Until([&] { return mail->isReady(); }));
    const std::string mailShot = Shot("mail");
    // The dialog's cream body fills the middle; the hall shows dimmed at the edge.
    const testsupport::Png shot(mailShot);
    ASSERT_TRUE(shot.ok());
    const testsupport::Rgb body = shot.at(120, 399);
    EXPECT_GT(body.r, 200);
    EXPECT_GT(body.g, 190);
    // Green tells the two apart: above 190 on the cream body, below 80 here. A dialog that is out
    // of place or a hall left undimmed fails one of the checks.
    const testsupport::Rgb edge = shot.at(20, 779);
    EXPECT_LT(edge.g, 80);
    Close(mail);

    // The three tasks have an EndCount between zero and Repeat (2 of 3), equal to it (5 of 5) and
    // at zero (0 of 1), so one picture shows all three stages.
    service.SetAnswer(
        "get_task_info",
        R"({"action":"get_task_info","result":1,"info":[)"
        R"({"TaskType":1,"TaskID":11,"EndCount":2,"Repeat":3,"Name":"连胜达人","Description":"在任意场次连赢三局","Award":"金币X500"},)"
        R"({"TaskType":0,"TaskID":12,"EndCount":5,"Repeat":5,"Name":"勤劳玩家","Description":"今日完成五局游戏","Award":"金币X300"},)"
        R"({"TaskType":1,"TaskID":14,"EndCount":0,"Repeat":1,"Name":"春天","Description":"打出一次春天","Award":"记牌器X1"}]})");
    auto* const tasks = Open<HallWindow>(kHallWindowTask);
    ASSERT_TRUE(Settled(tasks));
    Shot("tasks");
    Close(tasks);

    auto* const sign = Open<HallWindow>(kHallWindowSignIn);
    Shot("signin");
    Close(sign);

    // The host's answer count keeps growing over the whole test, so waits compare with the value
    // taken just before opening. The lottery is ready after two more answers and once its cover is
    // gone.
    int answers = host->answers;
    auto* const lottery = Open<LotteryScene>(kHallWindowLottery);
    ASSERT_TRUE(Until([&] { return host->answers >= answers + 2 && !lottery->hasWaitingCover(); }));
    service.SetAnswer("run_spin",
                      R"({"action":"run_spin","result":1,"price":0,"ticket":1,"guide":0,)"
                      R"("info":[{"id":3,"prop":3,"num":1000,"name":"金币X1000"}]})");
    lottery->clickStart();
    ASSERT_TRUE(Until([&] { return lottery->isTurning(); }));
    Step(5.1f);
    // Waits at most 300 ms longer for the wheel; the result is not checked, so the shot is taken
    // either way.
    Until([&] { return !lottery->isTurning(); }, std::chrono::milliseconds(300));
    Shot("lottery");
    Close(lottery);

    // Prop 601 comes with a date text where the others have a number, so the bag has to cope with
    // both forms in one answer.
    service.SetAnswer(
        "user_prop_count",
        R"({"action":"user_prop_count","result":1,"info":{"600":3,"295":2,"296":1,"601":"2026-06-01 12:00","293":1,"700":5,"701":1}})");
    auto* const bag = Open<BagScene>(kHallWindowBag);
    ASSERT_TRUE(Settled(bag));
    Shot("bag");
    // Takes the first card, so the answer above must yield at least one. The bag is closed with
    // the question unanswered.
    bag->itemClicked(*bag->cards()[0], BagItemLayer::ACTION_DISCARD);
    Step(0.3f);
    Shot("bag_discard_question");
    Close(bag);

    service.SetAnswer(
        "get_exchange_list",
        R"({"action":"get_exchange_list","result":1,"info":[)"
        R"({"ID":11,"PropID":3,"PropNum":10000,"Description":"一万金币","NeedID":261,"NeedNum":2,"Store":10,"Status":1,"Type":0},)"
        R"({"ID":12,"PropID":3,"PropNum":100000,"Description":"十万金币","NeedID":261,"NeedNum":15,"Store":5,"Status":2,"Type":0},)"
        R"({"ID":21,"PropID":0,"PropNum":1,"Description":"蓝牙耳机","NeedID":261,"NeedNum":60,"Store":0,"Status":0,"Type":2},)"
        R"({"ID":1,"PropID":0,"PropNum":1,"Description":"10元话费","NeedID":261,"NeedNum":3,"Store":99,"Status":0,"Type":1}]})");
    // Set along with the list, before the shop opens, so the records are there whenever the shop
    // asks for them.
    service.SetAnswer(
        "get_change_record",
        R"({"action":"get_change_record","result":1,"info":[)"
        R"({"good":"一万金币","num":"1","Need":"彩蛋2","time":"2026-05-20 10:12","status":"已发放"},)"
        R"({"good":"10元话费","num":"1","Need":"彩蛋3","time":"2026-05-22 18:40","status":"审核中"}]})");
    answers = host->answers;
    auto* const shop = Open<ExchangeShopScene>(kHallWindowExchange);
    ASSERT_TRUE(Until([&] { return host->answers >= answers + 2 && !shop->hasWaitingCover(); }));
    Shot("exchange");
    // Offer 1 is the last row of the list above; the lookup is dereferenced unchecked, so that ID
    // has to stay in the answer.
    shop->onClickExchange(*shop->getExchangeItemById(1), shop->getExchangeItemById(1)->offer());
    Step(0.6f);
    Shot("exchange_input");
    // Removes the input by position: it is the last child as long as nothing else is added to the
    // shop after it.
    shop->children().back()->removeFromParent();
    shop->clickButton3();
    ASSERT_TRUE(Settled(shop));
    Shot("exchange_records");
    Close(shop);

    // Ranks 1 and 3 carry two rewards, ranks 2 and 4 leave out Prop2 and Num2, so rows with and
    // without a second reward are drawn together.
    service.SetAnswer(
        "get_rank_list",
        R"({"action":"get_rank_list","result":1,"running":"1","myrank":{"Rank":5,"Number":66},"info":[)"
        R"({"Rank":1,"Number":180,"Name":"雀神","FaceID":6,"Gender":1,"Prop1":201,"Num1":1,"Prop2":3,"Num2":50000},)"
        R"({"Rank":2,"Number":150,"Name":"小兰","FaceID":2,"Gender":2,"Prop1":202,"Num1":1},)"
        R"({"Rank":3,"Number":120,"Name":"阿杰","FaceID":7,"Gender":1,"Prop1":600,"Num1":2,"Prop2":296,"Num2":1},)"
        R"({"Rank":4,"Number":90,"Name":"路人甲","FaceID":5,"Gender":1,"Prop1":3,"Num1":5000}],"history":[]})");
    answers = host->answers;
    auto entrance = HallWindows::createArenaEntrance(7);
    // Opened without the Open helper, so the host has to be set by hand, before the entrance joins
    // the stage.
    entrance->setHost(host.get());
    host->addChild(entrance);
    // The entrance asks for its ranking only after sliding in, so the time must pass before
    // waiting for the answer.
    Step(0.3f);
    ASSERT_TRUE(Until([&] { return host->answers >= answers + 1; }));
    Step(0.1f);
    Shot("arena_entrance");
    entrance->openExplain();
    Step(0.3f);
    Shot("arena_explain");
    entrance->closeExplain();
    Step(0.3f);
    // The records use the same action as the ranking, so its answer is swapped before they are
    // opened; the old one has an empty history.
    service.SetAnswer(
        "get_rank_list",
        R"({"action":"get_rank_list","result":1,"running":"0","myrank":{"Rank":5,"Number":66},"info":[],)"
        R"("history":[{"InTime":"05-20","PropInfo":"金币X5000","Status":"已发放"},{"InTime":"05-27","PropInfo":"话费券X5","Status":"审核中"}]})");
    answers = host->answers;
    entrance->openPrizeRecord();
    Step(0.6f);
    ASSERT_TRUE(Until([&] { return host->answers >= answers + 1; }));
    Step(0.1f);
    Shot("arena_prize_records");
    Close(entrance.get());

    // 3661 seconds left, which the tip shows as 1 hour, 1 minute and 1 second.
    store.getArenaState() = {"每日竞技赛", 66, 3, 2, 7, 3661};
    auto tip = HallWindows::createArenaTips([](int) {});
    host->addChild(tip);
    Step(0.6f);
    Shot("arena_tip");
    Close(tip.get());

    auto* const info = Open<UserInfoLayer>(kHallWindowUserInfo);
    ASSERT_TRUE(Settled(info));
    Shot("user_info");
    info->openEdit();
    Step(0.1f);
    Shot("user_info_edit");
    Close(info);

    auto* const avatar = Open<HallWindow>(kHallWindowChangeAvatar);
    Shot("change_avatar");
    Close(avatar);

    auto* const friends = Open<FriendLayer>(kHallWindowFriend);
    friends->root()->findDeep<engine::TextField>("editFriendID")->setText("10002");
    friends->addFriend();
    ASSERT_TRUE(Settled(friends));
    Shot("friends");
    Close(friends);

    store.getNoticeVec() = {"今日02:00-04:00系统维护，维护期间无法登录游戏，敬请谅解。"};
    // The two times lie a minute before and three days after kNow, so the notice is current under
    // the test clock.
    store.getRollNotice().push_back(
        {"五一活动：竞技场奖励翻倍，快来参加吧！", kNow - 60, kNow + 86400 * 3, 1, 0, 0});
    answers = host->answers;
    auto* const notices = Open<HallWindow>(kHallWindowNotice, 1);
    ASSERT_TRUE(Until([&] { return host->answers >= answers + 1; }));
    Step(0.1f);
    Shot("notices");
    Close(notices);
    // The number passed on opening picks the page: 1 gave the notices, 2 gives the redeem page.
    // The help window below is opened in the same two ways.
    auto* const redeem = Open<HallWindow>(kHallWindowNotice, 2);
    Shot("redeem");
    Close(redeem);

    auto* const help = Open<HallWindow>(kHallWindowHelp, 1);
    Shot("help");
    Close(help);
    auto* const feedback = Open<HallWindow>(kHallWindowHelp, 2);
    Shot("feedback");
    Close(feedback);

    auto* const guide = Open<HallWindow>(kHallWindowGuide);
    Shot("guide");
    Close(guide);

    auto* const menu = Open<HallWindow>(kHallWindowSubMenu);
    Shot("sub_menu");
    Close(menu);

    auto* const settings = Open<HallWindow>(kHallWindowSettings);
    Shot("settings");
    Close(settings);
}

}  // namespace
