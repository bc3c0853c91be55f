// The hall filled from the web service's answers: what it asks when it is
// made and when it comes back, the profile strip, the room lists and the
// arena list with their limits, the notes and the banner, and every button.

#include "Engine/ImageView.h"
#include "Engine/Label.h"
#include "Engine/Sprite.h"
#include "Global/ConfirmBuyScene.h"
#include "Hall/Lobby/ScrollString.h"
#include "Hall/Shop/ShopScene.h"
#include "LobbyFixture.h"

namespace {

// The wait for get_task_info is the only one before the counts are read. Twelve actions are then
// expected exactly once, so a request sent twice fails just as a missing one does, and the
// streamed action name tells which.
TEST_F(LobbyTest, AsksForTheHallDataWhenMadeAndFillsTheProfileStrip) {
    startLobby();
    ASSERT_TRUE(pumpCalls("get_task_info", 1));
    for (const char* action :
         {"get_selfinfo", "get_sign_info", "get_notice", "gift_bag_info", "getnote",
          "get_user_email", "user_prop_count", "getServerTime", "GetNotificationClientConfig",
          "get_task_info", "get_treasure_info", "get_vip_info"})
        EXPECT_EQ(service.Calls(action).size(), 1u) << action;
    EXPECT_EQ(service.Last("get_user_email")->field("lastmaxid"), "0");
    EXPECT_EQ(service.Last("getnote")->field("userid"), "10001");
    // Nothing the hall does not need: no room list until a group is chosen.
    EXPECT_TRUE(service.Calls("get_servers").empty());

    EXPECT_EQ(text("txtNickName"), "小明");
    EXPECT_EQ(text("txtMoney"), "52000");
    EXPECT_TRUE(widget("bgSpinTicket")->isVisible());
    EXPECT_EQ(text("txtSpinTicket"), "2");
    EXPECT_TRUE(widget("newMail")->isVisible());    // the service's one mail is unread
    EXPECT_TRUE(widget("newSign")->isVisible());    // 2 days signed, not today
    EXPECT_FALSE(widget("taskSign")->isVisible());  // the task stands at 2 of 3
    // The service's default answers give the strip the buy picture and a nickname that keeps one
    // colour. The next test answers with a MemberOrder of 1 and expects kVipIcon and a cycling
    // nickname instead.
    EXPECT_EQ(dynamic_cast<engine::ImageView*>(widget("vipIcon"))->pictureName(),
              LobbyLayer::kBuyVipIcon);
    EXPECT_FALSE(layer()->isNicknameCycling());
    // The whole vector is compared, so a leftover entry beside the answered one would fail here
    // too. That matters because the constants sit in a shared instance.
    EXPECT_EQ(GameConstantsData::getInstance()->getDayFixedTimeFreeDrawVec(),
              std::vector<int>{72000});
}

TEST_F(LobbyTest, IndicatorsFollowTheirAnswers) {
    // The answers are replaced before startLobby because the hall sends these requests while it is
    // being made; set afterwards, they could miss the only request. Gold comes as a string of
    // twelve digits, well past the 32-bit limit of 4294967295.
    service.SetAnswer("get_treasure_info",
                      R"({"action":"get_treasure_info","result":1,"info":{"Diamond":"7",)"
                      R"("Gold":"123456789012","CostTicket":1,"ColorEgg":0,"SpinTicket":1200}})");
    service.SetAnswer("get_vip_info",
                      R"({"action":"get_vip_info","result":1,)"
                      R"("info":{"MemberOrder":1,"MemberOverDate":"2027-03-01 08:00:00"}})");
    // Repeat has reached EndCount, 3 of 3, which lights the task mark. The test above leaves the
    // task at 2 of 3 and expects the mark hidden.
    service.SetAnswer("get_task_info",
                      R"({"action":"get_task_info","result":1,"info":[{"TaskType":1,"TaskID":2,)"
                      R"("EndCount":3,"Repeat":3,"Name":"a"}]})");
    service.SetAnswer("get_user_email", R"({"action":"get_user_email","result":1,"info":[]})");
    startLobby();
    ASSERT_TRUE(pumpCalls("get_task_info", 1));
    EXPECT_EQ(text("txtMoney"), "123456789012");  // 64-bit gold
    // 1200 tickets are shown as the capped text, while the 2 tickets of the default answer are
    // shown as they are.
    EXPECT_EQ(text("txtSpinTicket"), "999+");
    EXPECT_TRUE(widget("taskSign")->isVisible());
    EXPECT_FALSE(widget("newMail")->isVisible());
    EXPECT_EQ(dynamic_cast<engine::ImageView*>(widget("vipIcon"))->pictureName(),
              LobbyLayer::kVipIcon);
    // A VIP's nickname turns through its four colours, every half second.
    EXPECT_TRUE(layer()->isNicknameCycling());
    // The colour is copied before time moves on, so the comparison is with the old value. Half a
    // second is one colour step; a pass of 2 s would run through all four and arrive at the same
    // colour again.
    const engine::Color3 first = widget("txtNickName")->color();
    pass(0.5f);
    EXPECT_NE(widget("txtNickName")->color(), first);
}

TEST_F(LobbyTest, RoomGroupsShowTheirRoomsWithLimits) {
    startLobby();
    tapWidget("btnRoom1");
    // The cover and the asking status exist only between the tap and the answer, so both are
    // checked before pump lets the answer in. Afterwards the status is STATUS_ROOMS1 and the cover
    // must be gone.
    EXPECT_TRUE(lobby()->hasWaitingCover());
    EXPECT_EQ(g_nCurrentRoomStatus, LobbyScene::STATUS_ASK_ROOMS1);
    ASSERT_TRUE(pump([&] { return g_nCurrentRoomStatus == LobbyScene::STATUS_ROOMS1; }));
    EXPECT_EQ(service.Last("get_servers")->field("nolaizi"), "0");
    EXPECT_FALSE(lobby()->hasWaitingCover());
    EXPECT_FALSE(layer()->isGroupPanelShown());
    EXPECT_TRUE(widget("gamePanel")->isVisible());
    EXPECT_TRUE(widget("btnBack")->isVisible());
    EXPECT_FALSE(widget("btnSetting")->isVisible());
    EXPECT_EQ(layer()->titlePicture(), LobbyLayer::kTitleRooms1);
    EXPECT_EQ(text("txtName1"), "新手场");
    EXPECT_EQ(text("txtdes1"), "底注:100金币");
    EXPECT_EQ(text("txtNumber1"), "120人激战中");
    EXPECT_EQ(text("txtLimit1"), "限制：1000-100000金币");
    EXPECT_EQ(text("txtLimit2"), "限制：20000金币以上");  // no maximum
    // Two rooms: the other two places stay empty.
    EXPECT_TRUE(widget("btnScene2")->isVisible());
    EXPECT_FALSE(widget("btnScene3")->isVisible());
    EXPECT_FALSE(widget("btnScene4")->isVisible());
    // The panel drops in from below and comes to rest at 0.
    EXPECT_LT(widget("gamePanel")->position().y, 0);
    pass(LobbyLayer::kDropSeconds);
    EXPECT_FLOAT_EQ(widget("gamePanel")->position().y, 0);

    tapWidget("btnBack");
    // Going back asks the service for nothing: the groups, their title and STATUS_NONE are
    // expected right after the tap, with no pump in between.
    EXPECT_TRUE(layer()->isGroupPanelShown());
    EXPECT_EQ(layer()->titlePicture(), LobbyLayer::kTitleGroups);
    EXPECT_EQ(g_nCurrentRoomStatus, LobbyScene::STATUS_NONE);
    pass(LobbyLayer::kDropSeconds);
    tapWidget("btnRoom2");
    ASSERT_TRUE(pump([&] { return g_nCurrentRoomStatus == LobbyScene::STATUS_ROOMS2; }));
    // Both room groups use the same get_servers action and differ in this field: "0" for the first
    // group, "1" for the second. The status and the title picture must follow the group as well.
    EXPECT_EQ(service.Last("get_servers")->field("nolaizi"), "1");
    EXPECT_EQ(layer()->titlePicture(), LobbyLayer::kTitleRooms2);
}

TEST_F(LobbyTest, ArenaPanelShowsAtMostFourArenas) {
    std::string rooms;
    for (int i = 1; i <= 5; ++i) {
        // For i = 2 this appends a comma and then id 2, name 赛2, onlines 20, scorelimit 1000 and
        // maxscore 50000; the other arenas get a maxscore of 0. The std::string around the first
        // literal is needed, since two plain literals cannot be joined with +.
        rooms += (i > 1 ? "," : "") + std::string(R"({"id":)") + std::to_string(i) +
                 R"(,"name":"赛)" + std::to_string(i) + R"(","onlines":)" + std::to_string(i * 10) +
                 R"(,"scorelimit":1000,"maxscore":)" + (i == 2 ? "50000" : "0") + "}";
    }
    service.SetAnswer("get_match_list",
                      R"({"action":"get_match_list","result":1,"info":[)" + rooms + "]}");
    startLobby();
    tapWidget("btnRoom3");
    ASSERT_TRUE(pump([&] { return g_nCurrentRoomStatus == LobbyScene::STATUS_ARENA; }));
    EXPECT_EQ(layer()->titlePicture(), LobbyLayer::kTitleArena);
    EXPECT_TRUE(widget("arenaPanel")->isVisible());
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(widget("btnArenaScene" + std::to_string(i))->isVisible());
    EXPECT_EQ(text("txtArenaTitle3"), "赛3");
    EXPECT_EQ(text("txtArenaOnline3"), "30人激战中");
    // A maxscore of 0 means no upper limit, so arena 1 shows only its minimum. Arena 2, the one
    // with 50000, shows a range.
    EXPECT_EQ(text("txtArenaLimit1"), "进入条件：1000金币以上");
    EXPECT_EQ(text("txtArenaLimit2"), "进入条件：1000-50000金币");
    // Widget names count from 1 but tags from 0: the fourth place carries tag 3, the arena's
    // position in the list, although its id is 4.
    EXPECT_EQ(widget("btnArenaScene4")->tag(), 3);
}

TEST_F(LobbyTest, NotesShowAsTipsAndAskForTreasureAndVipOnce) {
    service.SetAnswer("getnote",
                      R"({"action":"getnote","result":1,"maxnotice":4,"maxbroadcast":9,"info":[)"
                      R"({"Date":"12-24","Note":"您获得了奖励","Type":3,"Param1":101},)"
                      R"({"Date":"12-24","Note":"金币到账","Type":1,"Param1":3},)"
                      R"({"Date":"12-25","Note":"会员开通","Type":2,"Param1":100}],)"
                      R"("notice":[],"broadcast":["全服广播一条"],"mybroadcast":[]})");
    startLobby();
    // These pumps wait for the second request of both kinds. The settle after them gives a surplus
    // third one time to arrive, without which the exact counts below could pass too early.
    ASSERT_TRUE(pumpCalls("get_treasure_info", 2));
    ASSERT_TRUE(pumpCalls("get_vip_info", 2));
    settle();
    // The refresh on entering asked once; the notes once more, not once per note.
    EXPECT_EQ(service.Calls("get_treasure_info").size(), 2u);
    EXPECT_EQ(service.Calls("get_vip_info").size(), 2u);
    EXPECT_EQ(lobby()->noteCount(), 3);
    // The tip is the note's date, four spaces and its text. All three notes arrive in one answer,
    // so only the last is left to read, although noteCount has gone up by three.
    EXPECT_EQ(lobbyTip(), "12-25    会员开通");  // a later tip replaces an earlier one
    pass(LobbyScene::kTipSeconds + 0.1f);
    EXPECT_EQ(lobbyTip(), "");
    EXPECT_TRUE(layer()->banner()->isRolling());
    EXPECT_EQ(layer()->banner()->currentText(), "全服广播一条");

    // Every 30 s the notes are asked again, with the highest ids seen.
    pass(LobbyScene::kNoteInterval);
    ASSERT_TRUE(pumpCalls("getnote", 2));
    // The two ids are the maxnotice 4 and maxbroadcast 9 of the first answer, sent back as
    // strings.
    EXPECT_EQ(service.Last("getnote")->field("noticeid"), "4");
    EXPECT_EQ(service.Last("getnote")->field("broadcastid"), "9");
}

TEST_F(LobbyTest, BannerRollsLeftAndWaitsForTheNextText) {
    startLobby();
    ScrollString& banner = *layer()->banner();
    EXPECT_TRUE(banner.isWaiting());
    // The texts go straight into the shared store, without an answer from the service. The waiting
    // banner has to find them by itself on the next step.
    HallDataManager::getInstance()->getRollMyBroadcast() = {"第一条", "第二条"};
    step();
    ASSERT_TRUE(banner.isRolling());
    EXPECT_EQ(banner.currentText(), "第一条");
    const float start = banner.textX();
    EXPECT_FLOAT_EQ(start, ScrollString::kWindowRight);
    step(30);  // one second
    EXPECT_NEAR(banner.textX(), start - ScrollString::kSpeed, 10);
    // Past the window's left edge the next text follows 3 s later.
    pass((ScrollString::kWindowRight - ScrollString::kWindowLeft + banner.label()->size().width) /
         ScrollString::kSpeed);
    // A text travels the window's width plus its own before it is gone. One second of rolling came
    // before this pass, so the pass ends about 1 s into the 3 s gap: the first text has left and
    // the second has not begun. A further kGap then surely reaches the second.
    EXPECT_FALSE(banner.isRolling());
    pass(ScrollString::kGap);
    EXPECT_EQ(banner.currentText(), "第二条");
}

TEST_F(LobbyTest, ComingBackFromTheTableRefreshesAndOpensTheAskedScreen) {
    startLobby();
    auto table = GameTableScene::scene(0, 0, 0, lobby());
    director().pushScene(table);
    step(2);
    ASSERT_EQ(runningTag(), kTagGameTableScene);
    // The pushed scene and the table layer inside it go by the same tag, so the layer has to be
    // fetched as a child of the scene before it can be told to leave.
    auto* const tableLayer = dynamic_cast<GameTableScene*>(table->childByTag(kTagGameTableScene));
    ASSERT_NE(tableLayer, nullptr);
    // The argument is the tag of the screen the hall should open on its return; the shop's tag
    // makes shop() non-null below. Treasure, VIP and task data are then asked for a second time.
    tableLayer->doGoBackToLobbyScene(ShopScene::kTag);
    ASSERT_EQ(runningTag(), kTagLobbyScene);
    ASSERT_TRUE(pumpCalls("get_treasure_info", 2));
    ASSERT_TRUE(pumpCalls("get_vip_info", 2));
    ASSERT_TRUE(pumpCalls("get_task_info", 2));
    EXPECT_NE(lobby()->shop(), nullptr);
    // The creation requests are not repeated.
    EXPECT_EQ(service.Calls("get_selfinfo").size(), 1u);
}

// ---- every button

struct WindowButton {
    const char* button;
    // Identifies the window in registerWindows and findWindow, and picks the text shown while
    // nothing is registered for it.
    int tag;
    // Expected as args.nMode in the opened window. It tells apart two buttons that share a window:
    // btnHelp passes 1 and btnFeedback 2, as do btnNotice and btnRedeem. The other buttons pass 0.
    int mode;
    // True for a button inside the sub-menu, which can be tapped only after btnMenu has opened it.
    bool inSubMenu;
};

TEST_F(LobbyTest, WindowButtonsOpenTheirScreensOrSayTheyAreNotOpenYet) {
    const WindowButton cases[] = {
        {"btnHead", kWindowUserInfo, 0, false},  // no script: the screen's opener
        {"btnRank", kWindowRanking, 0, false},     {"btnLottery", kWindowLottery, 0, false},
        {"btnTask", kWindowTask, 0, false},        {"btnSign", kWindowSignIn, 0, false},
        {"btnMail", kWindowMail, 0, false},        {"btnExchange", kWindowExchange, 0, false},
        {"btnSetting", kWindowSettings, 0, false}, {"btnHelp", kWindowHelp, 1, true},
        {"btnFeedback", kWindowHelp, 2, true},     {"btnNotice", kWindowNotice, 1, true},
        {"btnRedeem", kWindowNotice, 2, true},
    };
    startLobby();
    // The first round runs with no window registered, so a tap may only count one click and show a
    // tip. The second round repeats the same table after registration; a new row therefore needs
    // its tag in registerWindows too.
    for (const WindowButton& c : cases) {
        SCOPED_TRACE(c.button);
        if (c.inSubMenu) tapWidget("btnMenu");
        // Read after the menu tap, so that only the click of the button under test is counted.
        const int before = clicks();
        tapWidget(c.button);
        EXPECT_EQ(clicks(), before + 1);
        EXPECT_EQ(lobbyTip(), LobbyWindows::notOpenText(c.tag));
        EXPECT_EQ(lobby()->findWindow(c.tag), nullptr);
    }
    registerWindows({kWindowUserInfo, kWindowRanking, kWindowLottery, kWindowTask, kWindowSignIn,
                     kWindowMail, kWindowExchange, kWindowSettings, kWindowHelp, kWindowNotice});
    for (const WindowButton& c : cases) {
        SCOPED_TRACE(c.button);
        if (c.inSubMenu) tapWidget("btnMenu");
        tapWidget(c.button);
        engine::Node* const window = lobby()->findWindow(c.tag);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(dynamic_cast<RecordingWindow*>(window)->args.nMode, c.mode);
        // The settings are the scene's child; the others the hall layer's.
        EXPECT_EQ(window->parent(),
                  c.tag == kWindowSettings ? static_cast<engine::Node*>(lobby()) : layer());
        // Rows that share a window follow each other. If the help window of btnHelp stayed open,
        // findWindow could return it for btnFeedback, and nMode would read 1 instead of 2.
        window->removeFromParent();
    }
}

TEST_F(LobbyTest, ShopVipRechargeMenuEggFriendsAndActivityButtons) {
    startLobby();
    tapWidget("btnShop");
    ASSERT_NE(lobby()->shop(), nullptr);
    EXPECT_EQ(lobby()->shop()->tab(), ShopScene::Tab::Diamond);
    lobby()->shop()->clickBack();
    // Closing through clickBack takes time, hence the pass before the shop is expected to be gone.
    // The later removeFromParent calls merely clear the screen for the next button.
    pass(1);
    EXPECT_EQ(lobby()->shop(), nullptr);

    tapWidget("btnVip");
    ASSERT_NE(lobby()->shop(), nullptr);
    EXPECT_EQ(lobby()->shop()->tab(), ShopScene::Tab::Vip);
    lobby()->shop()->removeFromParent();

    tapWidget("btnRecharge");
    // The recharge dialog is a child of the lobby scene, whereas the egg dialog further down hangs
    // on the hall layer. Both use kWindowConfirmBuy, so the parent searched decides which one is
    // found.
    auto* confirm = dynamic_cast<ConfirmBuyScene*>(lobby()->childByTag(kWindowConfirmBuy));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->item()->strAction, "LobbyBuy-NorGold");
    confirm->removeFromParent();

    tapWidget("btnMenu");
    EXPECT_TRUE(widget("subMenu")->isVisible());
    tapWidget("btnFriend");
    EXPECT_FALSE(widget("subMenu")->isVisible());
    EXPECT_EQ(lobbyTip(), LobbyScene::kFriendsClosed);

    tapWidget("btnActivity");
    // This button has no window tag of its own, so the tip is the one for tag 0.
    EXPECT_EQ(lobbyTip(), LobbyWindows::notOpenText(0));

    tapWidget("btnRoom1");
    ASSERT_TRUE(pump([&] { return g_nCurrentRoomStatus == LobbyScene::STATUS_ROOMS1; }));
    pass(LobbyLayer::kDropSeconds);
    tapWidget("btnEgg2");
    auto* egg = dynamic_cast<ConfirmBuyScene*>(layer()->childByTag(kWindowConfirmBuy));
    ASSERT_NE(egg, nullptr);
    EXPECT_EQ(egg->titleText()->text(), LobbyLayer::kEggTitle);
    EXPECT_EQ(egg->info1()->text(), LobbyLayer::kEggText1);
    EXPECT_EQ(egg->payTag(), ConfirmBuyScene::TAG_INFO);
}

TEST_F(LobbyTest, QuickStartAndArenaButtons) {
    registerWindows({kWindowArenaEntrance});
    startLobby();
    tapWidget("btnFastStart");
    EXPECT_TRUE(lobby()->hasWaitingCover());
    ASSERT_TRUE(pumpCalls("quick_start_game", 1));
    EXPECT_EQ(service.Last("quick_start_game")->field("nolaizi"), "0");
    // The score sent is the player's gold, the same 52000 that the strip shows with the default
    // answers.
    EXPECT_EQ(service.Last("quick_start_game")->field("score"), "52000");
    ASSERT_EQ(runningTag(), kTagGameTableScene);  // the service's room takes 52000 gold
    director().popScene();
    ASSERT_EQ(runningTag(), kTagLobbyScene);
    // Coming back to the hall sets off its refresh, so those requests are left to finish before
    // the arena is asked for.
    settle();
    pass(LobbyLayer::kDropSeconds);

    tapWidget("btnRoom3");
    ASSERT_TRUE(pump([&] { return g_nCurrentRoomStatus == LobbyScene::STATUS_ARENA; }));
    pass(LobbyLayer::kDropSeconds);
    tapWidget("btnArenaScene1");
    RecordingWindow* const entrance = openedWindow(kWindowArenaEntrance);
    ASSERT_NE(entrance, nullptr);
    EXPECT_EQ(entrance->args.nMatchID, 7);
    EXPECT_EQ(entrance->name(), "ArenaEntranceLayer");
    // The back button closes the entrance first, then shows the groups.
    tapWidget("btnBack");
    EXPECT_EQ(lobby()->findWindow(kWindowArenaEntrance), nullptr);
    EXPECT_FALSE(layer()->isGroupPanelShown());
    tapWidget("btnBack");
    EXPECT_TRUE(layer()->isGroupPanelShown());
}

TEST_F(LobbyTest, BackKeyLeavesScreensAloneThenReturnsToLogin) {
    registerWindows({kWindowMail});
    startLobby();
    tapWidget("btnRoom1");
    ASSERT_TRUE(pump([&] { return g_nCurrentRoomStatus == LobbyScene::STATUS_ROOMS1; }));
    tapWidget("btnMail");
    director().keyReleased(engine::Key::Back);
    EXPECT_FALSE(layer()->isGroupPanelShown());  // the mail is open: nothing happens
    lobby()->findWindow(kWindowMail)->removeFromParent();
    director().keyReleased(engine::Key::Back);
    EXPECT_TRUE(layer()->isGroupPanelShown());  // as the back button
    tapWidget("btnMenu");
    director().keyReleased(engine::Key::Back);  // closes the sub-menu first
    EXPECT_FALSE(widget("subMenu")->isVisible());
    // A step is run before looking at the scene, so that a change asked for by the last key would
    // show. Closing the sub-menu must use up that key press; only the next one, with nothing open
    // and the groups showing, leads to the login.
    step(1, 0);
    EXPECT_EQ(runningTag(), kTagLobbyScene);
    director().keyReleased(engine::Key::Back);
    step(1, 0);
    ASSERT_NE(director().runningScene(), nullptr);
    EXPECT_EQ(director().runningScene()->name(), "login");
}

}  // namespace

namespace {

TEST_F(LobbyTest, OwnAvatarIsDownloadedAndDrawnAsTheHead) {
    std::string picture;
    ASSERT_TRUE(
        base::FileUtils::ReadText(std::string(ZEVAD_BINARY_DIR) + "/res-gen/res/headPic/aMale2.png",
                                  picture, size_t{1} << 20));
    // The picture, the address and a face version of 3 must be in place before startLobby, as the
    // hall fetches the avatar while starting. The picture is stored for user 10001, the id the
    // hall sends in its requests.
    service.SetAvatar(10001, picture);
    g_strCustomAvatarUrl = service.Root();
    HallDataManager::getInstance()->getMyAccountInfo().nCustomFaceVer = 3;
    startLobby();
    // A non-null avatar is not enough to wait for, since it may still be the built-in face. The
    // wait ends only when the texture differs from the one for nFaceID.
    ASSERT_TRUE(pump([] {
        HallDataManager& store = *HallDataManager::getInstance();
        return store.getUserAvatar() != nullptr &&
               store.getUserAvatar() != JUtility::getAvatarTexure(store.getMyHallInfo().nFaceID);
    }));
    auto* const head = dynamic_cast<engine::Sprite*>(widget("imgHead"));
    ASSERT_NE(head, nullptr);
    // The size on screen is width times scale, so the head must fill kHeadWidth whatever the size
    // of the downloaded picture.
    EXPECT_FLOAT_EQ(head->size().width * head->scaleX(), LobbyLayer::kHeadWidth);
    // A new upload is fetched again.
    const size_t asked = service.Calls().size();
    lobby()->OnUploadAvatarSuccess(4);
    ASSERT_TRUE(pump([&] { return service.Calls().size() > asked; }));
    EXPECT_EQ(service.Calls().back().path, "/vextr/avatar/10001.png");
}

TEST_F(LobbyTest, GiftBagAnswerNamesThePropsWhileItsScreenIsOpen) {
    registerWindows({kWindowGiftBag});
    startLobby();
    lobby()->openWindow(kWindowGiftBag);
    // Empties the call log, so the counts below start from zero and the requests made at startup
    // cannot satisfy them.
    service.ClearCalls();
    // The cover is put up under the action's name, and the answer to that same action has to take
    // it down.
    lobby()->addWaitingCover("get_gift_bag");
    lobby()->sendGetGiftBag();
    ASSERT_TRUE(pumpCalls("get_gift_bag", 1));
    EXPECT_FALSE(lobby()->hasWaitingCover());
    EXPECT_EQ(lobbyTip(), "恭喜您获得金币×2000 ");
    ASSERT_TRUE(pumpCalls("get_treasure_info", 1));
    ASSERT_TRUE(pumpCalls("gift_bag_info", 1));
    EXPECT_TRUE(openedWindow(kWindowGiftBag)->heard("get_gift_bag ok"));
    // A diamond purchase with a bag names the bag too.
    lobby()->sendBuyPropByDiamondRequest(3);
    ASSERT_TRUE(pumpCalls("diamondbuy", 1));
    EXPECT_EQ(lobbyTip(),
              "恭喜您获得" + GameConstantsData::getInstance()->getPropName(295) + "×1 ");
}

}  // namespace

namespace {

TEST_F(LobbyTest, LongNicknamesAreCutToTheStrip) {
    // The results fit a limit of 16 narrow characters, with a wide one counted as two and the
    // ellipsis as one. Seventeen narrow characters keep 15 plus the ellipsis. Nine wide ones make
    // 18 and keep seven, 14 plus 1, because an eighth would leave no room for the ellipsis.
    const std::pair<const char*, const char*> cases[] = {
        {"小明", "小明"},
        {"kx17981435693240", "kx17981435693240"},  // 16 narrow characters fit
        {"kx179814356932401", "kx1798143569324…"},
        {"一二三四五六七八九", "一二三四五六七…"},
    };
    startLobby();
    for (const auto& [name, shown] : cases) {
        SCOPED_TRACE(name);
        HallDataManager::getInstance()->getMyHallInfo().strNickName = name;
        layer()->doUpdateUserNickName();
        EXPECT_EQ(text("txtNickName"), shown);
    }
}

}  // namespace
