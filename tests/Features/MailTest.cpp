// The mailbox against the test web service: the list from its answer (mails
// past their end left out), opening and reading, collecting an attachment
// only when the service agrees, deleting, and taps that must do nothing.

#include <gtest/gtest.h>

#include "Engine/Button.h"
#include "Engine/ListView.h"
#include "FeatureFixture.h"
#include "Hall/Mail/MailItemLayer.h"
#include "Hall/Mail/MailScene.h"

namespace {

// Two mails, the second already past its end date.
constexpr const char* kTwoMails =
    R"({"action":"get_user_email","result":1,"info":[)"
    R"({"ID":1,"SenderID":0,"Caption":"欢迎","Content":"欢迎来到游戏","IsRead":0,"Attach":"金币X100",)"
    R"("SendDate":1779000000,"OverDate":1790000000},)"
    R"({"ID":2,"SenderID":0,"Caption":"过期","Content":"","IsRead":0,"Attach":"",)"
    R"("SendDate":1700000000,"OverDate":1700000100},)"
    R"({"ID":3,"SenderID":10002,"Caption":"好友来信","Content":"一起玩","IsRead":1,"Attach":"",)"
    R"("SendDate":1779000000,"OverDate":0}]})";

// Answers an update with the same emailid and etype it asked for, so one handler serves both
// reading and deleting. The values are written without quotes, so both fields must be present and
// numeric for the JSON to parse.
std::string EchoState(const WebCall& call) {
    return R"({"action":"update_user_email","result":1,"emailid":)" + call.field("emailid") +
           R"(,"etype":)" + call.field("etype") + "}";
}

class MailTest : public FeatureTest {
protected:
    // Opens the mailbox with kTwoMails and waits until it is ready for taps. The answer and the
    // handler are set first, because opening the screen already sends the list request.
    MailScene* OpenMail() {
        service.SetAnswer("get_user_email", kTwoMails);
        service.SetHandler("update_user_email", EchoState);
        MailScene* const mail = Open<MailScene>(kHallWindowMail);
        EXPECT_NE(mail, nullptr);
        EXPECT_TRUE(Until([&] { return mail->isReady(); }));
        return mail;
    }
    // The index is a place in items(), not a mail ID: with kTwoMails, index 1 is the mail with ID
    // 3. at() throws if the list is shorter than expected.
    void TapItem(MailScene* mail, const int index) {
        MailItemLayer* const item = mail->items().at(index);
        Tap(item->root()->findDeep("tapArea"));
    }
};

TEST_F(MailTest, ListComesFromTheAnswerWithoutExpiredMails) {
    // Holding the answer keeps the request running, so the cover and the request's fields can be
    // checked before the list fills.
    service.Hold("get_user_email");
    service.SetAnswer("get_user_email", kTwoMails);
    MailScene* const mail = Open<MailScene>(kHallWindowMail);
    ASSERT_NE(mail, nullptr);
    ASSERT_TRUE(service.WaitForCalls(1));
    EXPECT_TRUE(mail->hasWaitingCover());
    const WebCall call = *service.Last("get_user_email");
    // With no mails held yet the request starts from 0; the second opening below sends the highest
    // ID seen.
    EXPECT_EQ(call.field("lastmaxid"), "0");
    EXPECT_EQ(call.field("userid"), "10001");
    EXPECT_EQ(call.field("password"), "0123456789abcdef0123456789abcdef");
    service.Release();
    ASSERT_TRUE(Until([&] { return mail->isReady(); }));
    EXPECT_FALSE(mail->hasWaitingCover());
    // Of the IDs 1, 2 and 3 only the second is dropped, its OverDate being past. Mail 3 has
    // OverDate 0 and stays: zero means no end date.
    ASSERT_EQ(mail->items().size(), 2u);
    EXPECT_EQ(mail->items()[0]->mail().nID, 1);
    EXPECT_EQ(mail->items()[1]->mail().nID, 3);
    EXPECT_TRUE(mail->mailView()->isVisible());
    EXPECT_FALSE(mail->noMailPanel()->isVisible());
    const engine::Node* first = mail->items()[0]->root();
    // SenderID 0 is shown as the system's mail; another sender appears by number, as 10002 does
    // below. The icon follows the attachment, which only the first mail has.
    EXPECT_EQ(TextOf(first, "txtName"), "系统邮件");
    EXPECT_TRUE(Shown(first, "getIcon"));
    EXPECT_EQ(TextOf(mail->items()[1]->root(), "txtName"), "10002");
    EXPECT_FALSE(Shown(mail->items()[1]->root(), "getIcon"));
    // Next time the hall asks only for what is newer than what it holds.
    mail->doHideCurrentLayerAction();
    // Lets the closing movement finish, so the next Open() makes a new screen.
    Step(0.6f);
    Open<MailScene>(kHallWindowMail);
    ASSERT_TRUE(service.WaitForCalls(2));
    EXPECT_EQ(service.Last("get_user_email")->field("lastmaxid"), "3");
}

TEST_F(MailTest, OpeningReadsAnUnreadMailAndASecondOneClosesTheFirst) {
    MailScene* const mail = OpenMail();
    TapItem(mail, 0);
    ASSERT_NE(mail->openedItem(), nullptr);
    EXPECT_TRUE(mail->openedItem()->isOpened());
    EXPECT_EQ(mail->openedItem()->size().height, MailItemLayer::kOpenSize.height);
    // Opening an unread mail sends its read request at once, and the box is not ready again until
    // the answer arrives.
    EXPECT_FALSE(mail->isReady());
    ASSERT_TRUE(Until([&] { return mail->isReady(); }));
    const WebCall read = *service.Last("update_user_email");
    EXPECT_EQ(read.field("emailid"), "1");
    // etype 1 marks a mail as read; the deletion test below expects 2.
    EXPECT_EQ(read.field("etype"), "1");
    EXPECT_TRUE(mail->items()[0]->mail().bIsRead);
    // The hall's own list is updated along with the item on screen. The expired mail came with
    // IsRead 0 and must not count as unread.
    EXPECT_FALSE(HallDataManager::getInstance()->hasUnreadMail());

    // The second mail was read already: opening it asks nothing, and closes the first.
    TapItem(mail, 1);
    EXPECT_TRUE(mail->isReady());
    EXPECT_FALSE(mail->items()[0]->isOpened());
    EXPECT_TRUE(mail->items()[1]->isOpened());
    EXPECT_EQ(CallCount("update_user_email"), 1u);
    // Tapping it again closes it.
    TapItem(mail, 1);
    EXPECT_FALSE(mail->items()[1]->isOpened());
    // Closing must also clear the box's record of the open mail, not just shrink the item.
    EXPECT_EQ(mail->openedItem(), nullptr);
}

TEST_F(MailTest, DragsAndTapsWhileBusyOpenNothing) {
    MailScene* const mail = OpenMail();
    const engine::Vec2 at = mail->items()[1]->root()->findDeep("tapArea")->worldBox().center();
    // Moving 20 up or down counts as scrolling and opens nothing. The next drag moves 40 sideways
    // but only 19 vertically and still counts as a tap, so only the vertical distance decides and
    // the limit lies between 19 and 20.
    Drag(at, {at.x, at.y + 20});
    EXPECT_FALSE(mail->items()[1]->isOpened());
    Drag(at, {at.x + 40, at.y + 19});
    EXPECT_TRUE(mail->items()[1]->isOpened());
    // Closes the mail again, so that the check below can tell whether the busy box opened it.
    TapItem(mail, 1);

    // While the read request runs, another mail cannot be opened.
    service.Hold("update_user_email");
    TapItem(mail, 0);
    // The second call is the read request; the first was the list.
    ASSERT_TRUE(service.WaitForCalls(2));
    // Called directly rather than by a tap, so the refusal must come from openOneMail() itself and
    // not from a cover that swallows touches.
    mail->openOneMail(*mail->items()[1], MailItemLayer::KIND_OPEN);
    EXPECT_FALSE(mail->items()[1]->isOpened());
    // The answer is let go before the test ends, so no request is left waiting while the screen is
    // torn down.
    service.Release();
    EXPECT_TRUE(Until([&] { return mail->isReady(); }));
}

TEST_F(MailTest, AttachmentIsTakenOnlyWhenTheServiceAgrees) {
    MailScene* const mail = OpenMail();
    TapItem(mail, 0);
    // Opening the unread mail starts its read request; the attachment button is tapped only once
    // that has finished.
    ASSERT_TRUE(Until([&] { return mail->isReady(); }));
    service.SetAnswer("get_email_attach",
                      R"({"action":"get_email_attach","result":0,"info":"附件已过期"})");
    Tap(mail->openedItem()->root()->findDeep("btnGet"));
    ASSERT_TRUE(Until([&] { return mail->isReady(); }));
    EXPECT_EQ(service.Last("get_email_attach")->field("emailid"), "1");
    // After a refusal the attachment is still there and its button still shown, so the player can
    // try again, as this test does next.
    EXPECT_FALSE(mail->openedItem()->mail().bAttachTaken);
    EXPECT_TRUE(Shown(mail->openedItem()->root(), "btnGet"));
    EXPECT_EQ(TipOn(mail), "附件已过期");

    // In a success "info" maps prop numbers to amounts: here 100 of prop 3, the gold named in the
    // tip.
    service.SetAnswer("get_email_attach",
                      R"({"action":"get_email_attach","result":1,"emailid":1,"info":{"3":100}})");
    // Counted just before the tap, so that only requests caused by collecting are compared.
    const size_t treasureAsked = CallCount("get_treasure_info");
    Tap(mail->openedItem()->root()->findDeep("btnGet"));
    ASSERT_TRUE(Until([&] { return mail->isReady(); }));
    EXPECT_TRUE(mail->openedItem()->mail().bAttachTaken);
    EXPECT_FALSE(Shown(mail->openedItem()->root(), "btnGet"));
    EXPECT_EQ(TipOn(mail), "获得金币X100 !");
    // The hall's copy is marked as well as the item's; a later opening of the box would otherwise
    // have only the old state to go by.
    EXPECT_EQ(HallDataManager::getInstance()->getMailInfo().at(0).bAttachTaken, true);
    bool shower = false;
    for (const auto& child : mail->children())
        shower |= std::string(child->kind()) == "CoinFallingLayer";
    EXPECT_TRUE(shower);
    // Collecting does not end with the tip: the treasure is asked for again, so the new gold comes
    // from the service.
    EXPECT_TRUE(Until([&] { return CallCount("get_treasure_info") == treasureAsked + 1; }));
    bool gold = false;
    // Looks for the sound's name anywhere in a recorded call, so the path and the other details of
    // the call do not matter.
    for (const std::string& line : sound->calls)
        gold |= line.find("GetLotsGlod") != std::string::npos;
    EXPECT_TRUE(gold);
}

TEST_F(MailTest, DeletingTheLastMailShowsTheEmptyPanel) {
    // The only mail is already read and has no end date, so opening it sends nothing and the
    // deletion is the first update.
    service.SetAnswer("get_user_email",
                      R"({"action":"get_user_email","result":1,"info":[{"ID":9,"SenderID":0,)"
                      R"("Caption":"一封","Content":"","IsRead":1,"Attach":"","OverDate":0}]})");
    service.SetHandler("update_user_email", EchoState);
    MailScene* const mail = Open<MailScene>(kHallWindowMail);
    ASSERT_TRUE(Until([&] { return mail->isReady(); }));
    ASSERT_EQ(mail->items().size(), 1u);
    TapItem(mail, 0);
    // No wait is needed after the tap that opens the mail: with nothing to mark as read, the box
    // stays ready.
    Tap(mail->openedItem()->root()->findDeep("btnDelete"));
    ASSERT_TRUE(Until([&] { return mail->isReady(); }));
    EXPECT_EQ(service.Last("update_user_email")->field("etype"), "2");
    EXPECT_TRUE(mail->items().empty());
    // The deleted item was the open one, so the pointer must be cleared with it or it would refer
    // to an item no longer in the list.
    EXPECT_EQ(mail->openedItem(), nullptr);
    EXPECT_FALSE(mail->mailView()->isVisible());
    EXPECT_TRUE(mail->noMailPanel()->isVisible());
    // The mail leaves the hall's data too, not just the screen.
    EXPECT_TRUE(HallDataManager::getInstance()->getMailInfo().empty());
    // The empty panel's button sends the player to play and closes the box.
    Tap(mail->noMailPanel()->findDeep("btnPlayGame"));
    EXPECT_EQ(host->actions.back(), "play");
    EXPECT_TRUE(mail->isHiding());
}

TEST_F(MailTest, FailedTransferRemovesTheCoverWithTheNetworkMessage) {
    // Set before opening, since the list request goes out with the screen. A status of 500 is a
    // failed transfer, unlike a result of 0, which brings the service's own message.
    service.FailWith("get_user_email", 500);
    MailScene* const mail = Open<MailScene>(kHallWindowMail);
    ASSERT_TRUE(Until([&] { return !mail->hasWaitingCover(); }));
    EXPECT_EQ(TipOn(mail), HallWindow::kNetworkFailed);
}

}  // namespace
