// What the readers take out of each answer, field by field, from the test web
// service's answers and from answers that bend the rules (digit strings,
// numbers for texts, missing keys, wrong types, values out of bounds).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Hall/Web/WebAnswers.h"
#include "Support/TestWebAnswers.h"

namespace {

// Turns a JSON body into a WebAnswer and fails the test, showing the body, when it is refused. The
// tests pass the result straight to one WebAnswers reader and compare the plain values it returns,
// so sample answers and hand-written ones take the same path. Callers dereference the pointer at
// once, so this helper is only for bodies that must parse; the test of refused bodies calls
// WebAnswer::Parse itself. The parsed answer is a temporary that ends with the statement, so a
// reader's result must not point into it.
std::unique_ptr<WebAnswer> Parse(const std::string& body) {
    auto answer = WebAnswer::Parse(body);
    EXPECT_TRUE(answer) << body;
    return answer;
}

// The test web service's answer to an action.
std::unique_ptr<WebAnswer> ServiceAnswer(const std::string& action) {
    // The sample goes through the same check, so one that is not valid JSON fails the test that
    // uses it.
    return Parse(TestWebAnswers::Default(action, {}));
}

TEST(WebAnswerRead, RoomServerAnswers) {
    const ServerAddressAnswer address =
        WebAnswers::readServerAddress(*ServiceAnswer("get_server_ip"));
    EXPECT_EQ(address.strIP, "127.0.0.1");
    EXPECT_EQ(address.strPort, "9001");
    EXPECT_EQ(address.nMinScore, 1000);
    EXPECT_EQ(address.nMaxScore, 100000);
    EXPECT_EQ(address.nRoomType, 1);
    EXPECT_EQ(address.nServerType, 2);
    EXPECT_EQ(address.nGameKind, 0);
    EXPECT_EQ(address.nMaxReliefCount, 3);

    // Digit strings, a numeric port, and relief fields given.
    const ServerAddressAnswer lenient = WebAnswers::readServerAddress(
        *Parse(R"({"action":"get_server_ip","result":1,"info":{"ip":"10.0.0.2","port":9100,)"
               R"("minscore":"500","maxscore":"0","roomtype":"2","servertype":"6","nolaizi":true,)"
               R"("relief":"3000","lefttime":61,"ReliefCount":"1","MaxReliefCount":"3"}})"));
    // The port is kept as text whichever way it is sent: the number 9100 here and 9001 above both
    // end up as strings.
    EXPECT_EQ(lenient.strPort, "9100");
    EXPECT_EQ(lenient.nMinScore, 500);
    EXPECT_EQ(lenient.nRoomType, 2);
    EXPECT_EQ(lenient.nServerType, 6);
    // The boolean true under "nolaizi" becomes the number 1.
    EXPECT_EQ(lenient.nGameKind, 1);
    EXPECT_EQ(lenient.nRelief, 3000);
    EXPECT_EQ(lenient.nLeftTime, 61);
    EXPECT_EQ(lenient.nReliefCount, 1);

    const JoinMatchAnswer join = WebAnswers::readJoinMatch(*ServiceAnswer("join_match"));
    EXPECT_EQ(join.address.strPort, "9101");
    EXPECT_EQ(join.address.nMinScore, 1000);  // "scorelimit"
    EXPECT_EQ(join.address.nServerType, 4);   // "type"
    EXPECT_EQ(join.nStamina, 3);
    EXPECT_EQ(join.nMatchID, 7);
    EXPECT_EQ(join.nMatchLeftTime, 86400);
    EXPECT_EQ(join.nErrorCode, 0);
    EXPECT_FALSE(join.bDialog);
    // In a refusal "info" is the message itself, not an object with an address. The error code and
    // the dialog flag sit beside it, and they are read from a digit string and a number.
    const JoinMatchAnswer refused = WebAnswers::readJoinMatch(*Parse(
        R"({"action":"join_match","result":0,"errorcode":"2","dialog":1,"info":"体力不足"})"));
    EXPECT_EQ(refused.nErrorCode, 2);
    EXPECT_TRUE(refused.bDialog);
    EXPECT_EQ(refused.strInfo, "体力不足");

    // This action goes through the plain address reader, not readJoinMatch, yet has to give the
    // same port and server type as the join above.
    const ServerAddressAnswer cont =
        WebAnswers::readServerAddress(*ServiceAnswer("continue_match"));
    EXPECT_EQ(cont.strPort, "9101");
    EXPECT_EQ(cont.nServerType, 4);
}

TEST(WebAnswerRead, RoomLists) {
    const auto rooms = WebAnswers::readServers(*ServiceAnswer("get_servers"));
    // Asserted, not just expected, so that a short list ends the test before it is indexed out of
    // range. The other list checks in this file do the same.
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[1].nIndex, 1);
    EXPECT_EQ(rooms[1].strName, "初级场");
    EXPECT_EQ(rooms[1].nOnlines, 80);
    EXPECT_EQ(rooms[1].nMinScore, 20000);
    EXPECT_EQ(rooms[1].nMaxScore, 0);
    EXPECT_EQ(rooms[1].nBaseScore, 500);
    EXPECT_EQ(rooms[1].nGameKind, 0);

    const auto arenas = WebAnswers::readMatchList(*ServiceAnswer("get_match_list"));
    ASSERT_EQ(arenas.size(), 1u);
    EXPECT_EQ(arenas[0].nID, 7);
    EXPECT_EQ(arenas[0].strName, "每日竞技");
    EXPECT_EQ(arenas[0].nOnlines, 56);
    EXPECT_EQ(arenas[0].nType, 4);
    EXPECT_EQ(arenas[0].nRoomType, 1);
    EXPECT_EQ(arenas[0].nMinScore, 1000);
    EXPECT_EQ(arenas[0].nBaseScore, 100);
    // An arena holds the game kind as a bool, while a room above holds it as a number.
    EXPECT_FALSE(arenas[0].bGameKind);

    // Entries that are not objects are skipped; a list past its bound is cut.
    std::string many = R"({"action":"get_servers","result":1,"info":[1,"x",null)";
    // Each entry brings its own leading comma, since the list already holds three values. The
    // array stays open until the parse below adds the closing brackets.
    for (int i = 0; i < 100; ++i) many += R"(,{"name":"r"})";
    // The 100 objects must stay at least as many as kMaxRooms, or the list would never reach the
    // bound and the sizes would differ.
    EXPECT_EQ(WebAnswers::readServers(*Parse(many + "]}")).size(), WebLimits::kMaxRooms);
}

TEST(WebAnswerRead, ProfileAndFriendDetails) {
    // Score, level and the game counts are kept as text, while gender and face id are numbers. A
    // new check has to compare with the matching type.
    const UserHallInfo self = WebAnswers::readSelfInfo(*ServiceAnswer("get_selfinfo"));
    EXPECT_EQ(self.strNickName, "小明");
    EXPECT_EQ(self.nGender, 1);
    EXPECT_EQ(self.nFaceID, 3);
    EXPECT_EQ(self.strLevel, "4");
    EXPECT_EQ(self.strArea, "杭州");
    EXPECT_EQ(self.strSportsCar, "1");
    EXPECT_EQ(self.strScore, "52000");
    EXPECT_EQ(self.strTotalCount, "40");
    EXPECT_EQ(self.strMaxWinScore, "8000");
    EXPECT_EQ(self.strMaxMultiple, "24");
    // The fraction is compared with a tolerance of a few units in the last place, because 0.55 has
    // no exact binary form.
    EXPECT_DOUBLE_EQ(self.dWinning, 0.55);

    const UserInfoAnswer friendInfo = WebAnswers::readUserInfo(*ServiceAnswer("get_userinfo"));
    EXPECT_EQ(friendInfo.strNickName, "对手");
    EXPECT_EQ(friendInfo.nFaceID, 5);
    EXPECT_EQ(friendInfo.strExperience, "30");
    EXPECT_EQ(friendInfo.strLoveliness, "7");
    EXPECT_EQ(friendInfo.strScore, "9000");
    EXPECT_EQ(friendInfo.strMaxMultiple, "6");

    // This reader returns the bare face id, not a struct.
    EXPECT_EQ(WebAnswers::readChangeAvatar(*ServiceAnswer("change_avatar")), 4);
    const TableUserAnswer tableUser = WebAnswers::readTableUser(*ServiceAnswer("tableuser"));
    EXPECT_EQ(tableUser.strArea, "杭州");
    EXPECT_EQ(tableUser.lLoveliness, 12);
}

TEST(WebAnswerRead, PropsAndPurchases) {
    const DiamondBuyAnswer buy = WebAnswers::readDiamondBuy(*ServiceAnswer("diamondbuy"));
    EXPECT_EQ(buy.nPropID, 3);
    EXPECT_EQ(buy.nCount, 10000);
    EXPECT_EQ(buy.lPrice, 10);
    // A tagPropCell is written as prop id, then count. Comparing whole vectors checks the order
    // and that nothing extra was read.
    EXPECT_EQ(buy.bag, (std::vector<tagPropCell>{{295, 1}}));

    const UsePropAnswer use = WebAnswers::readUseProp(*Parse(
        R"({"action":"useprop","result":1,"id":"295","num":1,"add":{"3":"500","x":2,"7":-4},"info":"使用成功"})"));
    EXPECT_EQ(use.nPropID, 295);
    EXPECT_EQ(use.nUsed, 1);
    // Of the three entries only "3":"500" gives a cell, {3, 500}. The key "x" is not a prop id,
    // and the count -4 under "7" is not an amount that can be added.
    EXPECT_EQ(use.added, (std::vector<tagPropCell>{{3, 500}}));
    EXPECT_EQ(use.strInfo, "使用成功");

    EXPECT_EQ(WebAnswers::readDiscardProp(*ServiceAnswer("discardprop")), 295);
    EXPECT_EQ(WebAnswers::readPropObject(*ServiceAnswer("get_gift_bag")),
              (std::vector<tagPropCell>{{3, 2000}}));
    // A card with count 0 stays in this list, as {296, 0} shows. readPropCount, tested below,
    // drops such entries instead.
    EXPECT_EQ(WebAnswers::readTimesCards(*ServiceAnswer("times_card_count")),
              (std::vector<tagPropCell>{{295, 1}, {296, 0}, {297, 2}}));
}

TEST(WebAnswerRead, PropCountsWithTimedCardsInWholeHours) {
    std::tm moment{};
    // std::tm counts years from 1900 and months from 0, so month 11 is December. The -1 below
    // leaves it to mktime to work out whether daylight saving applies.
    moment.tm_year = 2026 - 1900;
    moment.tm_mon = 11;
    moment.tm_mday = 24;
    moment.tm_hour = 12;
    moment.tm_isdst = -1;
    // The reader is given the current time, so the result does not depend on the day the test
    // runs. mktime takes the moment as local time, so the end times in the body must be read as
    // local time too.
    const int64_t now = std::mktime(&moment);
    // 601 ends 25 h 59 min from now, 602 ended yesterday; counts below 1 and bad ids are left out.
    const auto cells = WebAnswers::readPropCount(
        *Parse(
            R"({"action":"user_prop_count","result":1,"info":{"295":"2","601":"2026-12-25 13:59",)"
            R"("602":"2026-12-23 12:00","296":0,"297":-3,"abc":5,"600":{"n":1}}})"),
        now);
    // A date in place of a count becomes the hours left: from 12:00 to 13:59 the next day is 25 h
    // 59 min, cut to 25 and not rounded up to 26. The object under "600" is neither a count nor a
    // date and gives no cell.
    EXPECT_EQ(cells, (std::vector<tagPropCell>{{295, 2}, {601, 25}}));
}

TEST(WebAnswerRead, TreasureVipAndSignIn) {
    const TreasureInfo treasure = WebAnswers::readTreasure(*Parse(
        R"({"action":"get_treasure_info","result":1,"info":{"Diamond":"30","Gold":9000000000,)"
        R"("CostTicket":5,"ColorEgg":"3","SpinTicket":2}})"));
    EXPECT_EQ(treasure.lDiamond, 30);
    // Nine billion is past the range of both signed and unsigned 32-bit integers, so a narrower
    // type anywhere on the way would change the value.
    EXPECT_EQ(treasure.lGold, 9'000'000'000);
    EXPECT_EQ(treasure.lCostTicket, 5);
    EXPECT_EQ(treasure.lColorEgg, 3);
    EXPECT_EQ(treasure.lSpinTicket, 2);

    const VipAnswer vip = WebAnswers::readVipInfo(*Parse(
        R"({"action":"get_vip_info","result":1,"info":{"MemberOrder":"1","MemberOverDate":"2027-01-31 12:00:00"}})"));
    EXPECT_EQ(vip.nMemberOrder, 1);
    // The end date stays as the text that was sent; it is not turned into a time.
    EXPECT_EQ(vip.strMemberOverDate, "2027-01-31 12:00:00");

    const SignInfo sign = WebAnswers::readSignInfo(*ServiceAnswer("get_sign_info"));
    EXPECT_EQ(sign.nSignCount, 2);
    EXPECT_FALSE(sign.bSignedToday);
    // The award comes with the new day count in one object, and its gold is sent as a digit string
    // to show that this reader takes both forms.
    const SignInAnswer signIn = WebAnswers::readSignIn(*Parse(
        R"({"action":"sign_in","result":1,"info":{"SignIn":3,"Gold":"500","PropID":295,"PropCount":1}})"));
    EXPECT_EQ(signIn.nSignCount, 3);
    EXPECT_EQ(signIn.nGold, 500);
    EXPECT_EQ(signIn.nPropID, 295);
    EXPECT_EQ(signIn.nPropCount, 1);
    EXPECT_EQ(WebAnswers::readGiftBagFlag(*ServiceAnswer("gift_bag_info")), 1);
}

TEST(WebAnswerRead, NotesAndBannerTexts) {
    // The limits, notices and broadcasts sit beside "info", not inside it, so the reader has to
    // look at both levels of the answer.
    const NoteAnswer note = WebAnswers::readNote(*Parse(
        R"({"action":"getnote","result":1,"info":[{"Date":"12-24","Note":"维护","Type":3,"Param1":"101"}],)"
        R"("maxnotice":"12","maxbroadcast":34,"notice":[{"Info":"活动","StartTime":100,)"
        R"("EndTime":"9999999999","Repeat":2,"SpaceTime":60}],"broadcast":["甲",7,""],"mybroadcast":["我"]})"));
    ASSERT_EQ(note.notes.size(), 1u);
    EXPECT_EQ(note.notes[0].strDate, "12-24");
    EXPECT_EQ(note.notes[0].strNote, "维护");
    EXPECT_EQ(note.notes[0].nType, 3);
    EXPECT_EQ(note.notes[0].nParam1, 101);
    EXPECT_EQ(note.nMaxNotice, 12);
    EXPECT_EQ(note.nMaxBroadcast, 34);
    ASSERT_EQ(note.notices.size(), 1u);
    EXPECT_EQ(note.notices[0].strText, "活动");
    EXPECT_EQ(note.notices[0].lStartTime, 100);
    // This end time does not fit in 32 bits either, and it arrives as a digit string.
    EXPECT_EQ(note.notices[0].lEndTime, 9'999'999'999);
    EXPECT_EQ(note.notices[0].nRepeat, 2);
    EXPECT_EQ(note.notices[0].nSpaceTime, 60);
    // The number 7 is taken as the text "7" and the empty string is dropped, so three entries give
    // two broadcasts.
    EXPECT_EQ(note.broadcasts, (std::vector<std::string>{"甲", "7"}));
    EXPECT_EQ(note.myBroadcasts, (std::vector<std::string>{"我"}));

    // One reader serves both actions, since each of them answers with a plain list of texts.
    EXPECT_EQ(WebAnswers::readTexts(*ServiceAnswer("get_tips")),
              (std::vector<std::string>{"欢迎来到游戏大厅"}));
    EXPECT_EQ(WebAnswers::readTexts(*ServiceAnswer("get_notice")),
              (std::vector<std::string>{"今日维护时间 02:00"}));
}

TEST(WebAnswerRead, LotteryAndTasks) {
    const SpinRecordAnswer records = WebAnswers::readSpinRecord(*ServiceAnswer("get_spin_record"));
    ASSERT_EQ(records.grandPrix.size(), 1u);
    EXPECT_EQ(records.grandPrix[0].strTime, "2026-12-01 10:00");
    EXPECT_EQ(records.grandPrix[0].strNickName, "幸运儿");
    EXPECT_EQ(records.grandPrix[0].strPrize, "金币X10000");
    EXPECT_EQ(records.nUndelivered, 0);

    const SpinDrawAnswer draw = WebAnswers::readSpinDraw(*ServiceAnswer("run_spin"));
    EXPECT_EQ(draw.lPrice, 20000);
    EXPECT_EQ(draw.nTicketsUsed, 0);
    ASSERT_EQ(draw.prizes.size(), 1u);
    EXPECT_EQ(draw.prizes[0].nID, 1);
    EXPECT_EQ(draw.prizes[0].nPropID, 3);
    EXPECT_EQ(draw.prizes[0].nCount, 500);
    EXPECT_EQ(draw.prizes[0].strName, "金币X500");
    // One prize may come as an object instead of a list of one.
    const SpinDrawAnswer single = WebAnswers::readSpinDraw(*Parse(
        R"({"action":"run_spin","result":1,"ticket":1,"guide":1,"info":{"id":9,"prop":264,"num":1,"name":"宝券"}})"));
    // The object form must end up as a list of one, so that code using the prizes needs only one
    // path.
    ASSERT_EQ(single.prizes.size(), 1u);
    EXPECT_EQ(single.prizes[0].nID, 9);
    EXPECT_EQ(single.nGuide, 1);

    const auto tasks = WebAnswers::readTasks(*ServiceAnswer("get_task_info"));
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].nTimes, 1);
    EXPECT_EQ(tasks[0].nTaskType, 1);
    EXPECT_EQ(tasks[0].nTaskID, 11);
    EXPECT_EQ(tasks[0].nProgress, 2);
    EXPECT_EQ(tasks[0].nTarget, 3);
    EXPECT_EQ(tasks[0].strName, "连胜");
    EXPECT_EQ(tasks[0].strDescription, "赢三局");
    EXPECT_EQ(tasks[0].strAward, "金币X500");

    // A refreshed task has the same fields as one in the list above, but comes alone and with the
    // price paid.
    const RefreshTaskAnswer refreshed = WebAnswers::readRefreshTask(*ServiceAnswer("refresh_task"));
    EXPECT_EQ(refreshed.lPrice, 100);
    EXPECT_EQ(refreshed.task.nTaskID, 12);
    EXPECT_EQ(refreshed.task.nTarget, 5);
    // Collecting a prize answers two things at once: the task that takes the old one's place and
    // the props that were won.
    const TaskPrizeAnswer prize = WebAnswers::readTaskPrize(*ServiceAnswer("get_task_prize"));
    EXPECT_EQ(prize.newTask.nTaskID, 13);
    EXPECT_EQ(prize.prize, (std::vector<tagPropCell>{{3, 500}}));
    EXPECT_EQ(prize.strInfo, "领取成功");
}

TEST(WebAnswerRead, RankingWithRewardsAndHistory) {
    const RankListAnswer list = WebAnswers::readRankList(*Parse(
        R"({"action":"get_rank_list","result":1,"running":1,"myrank":{"Rank":"4","Number":"88"},)"
        R"("info":[{"Rank":3,"Number":"900","UserID":10002,"Name":"高手","FaceID":5,"CustomFaceVer":0,)"
        R"("Gender":1,"Prop1":201,"Num1":1,"Prop2":0,"Num2":9,"Prop3":296,"Num3":"2"}],)"
        R"("history":[{"InTime":"2026-12-01","PropInfo":"话费券X5","Status":"已发放"}]})"));
    EXPECT_EQ(list.strRunning, "1");
    // The player's own rank and number are read as integers, here from digit strings. The entries
    // below hold theirs as text, even where the answer sends a number such as 3.
    EXPECT_EQ(list.nMyRank, 4);
    EXPECT_EQ(list.nMyNumber, 88);
    ASSERT_EQ(list.entries.size(), 1u);
    const RankItemInfo& entry = list.entries[0];
    EXPECT_EQ(entry.strRank, "3");
    EXPECT_EQ(entry.strNumber, "900");
    EXPECT_EQ(entry.strUserID, "10002");
    EXPECT_EQ(entry.strName, "高手");
    EXPECT_EQ(entry.strFaceID, "5");
    EXPECT_EQ(entry.strGender, "1");
    ASSERT_EQ(entry.rewards.size(), 2u);  // the prop id 0 is skipped
    EXPECT_EQ(entry.rewards[0].nPropID, 201);
    // The rewards close up when a prop is skipped, so Prop3 is found at index 1. Num2's 9 goes
    // with the skipped Prop2, and the "2" of Num3 stays paired with 296.
    EXPECT_EQ(entry.rewards[1].nPropID, 296);
    EXPECT_EQ(entry.rewards[1].nCount, 2);
    ASSERT_EQ(list.history.size(), 1u);
    // The history is a list of its own beside "info", and its keys differ from the field names:
    // "InTime" fills strDate and "PropInfo" fills strPrize.
    EXPECT_EQ(list.history[0].strDate, "2026-12-01");
    EXPECT_EQ(list.history[0].strPrize, "话费券X5");
    EXPECT_EQ(list.history[0].strStatus, "已发放");
}

TEST(WebAnswerRead, ExchangeMailAndConfiguration) {
    // The answer to an exchange names the offer by id and gives its remaining store, so that a
    // listed offer can be updated without asking for the list again.
    const ExchangeAnswer exchange = WebAnswers::readExchange(*ServiceAnswer("exchange"));
    EXPECT_EQ(exchange.nID, 5);
    EXPECT_EQ(exchange.nStore, 9);
    EXPECT_EQ(exchange.strInfo, "兑换成功");
    const auto offers = WebAnswers::readExchangeList(*ServiceAnswer("get_exchange_list"));
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].nID, 5);
    EXPECT_EQ(offers[0].nPropID, 3);
    EXPECT_EQ(offers[0].nPropNum, 10000);
    EXPECT_EQ(offers[0].strDescription, "一万金币");
    EXPECT_EQ(offers[0].nNeedID, 261);
    EXPECT_EQ(offers[0].nNeedNum, 2);
    EXPECT_EQ(offers[0].nStore, 10);
    EXPECT_EQ(offers[0].nStatus, 1);
    EXPECT_EQ(offers[0].nType, 0);
    // Past exchanges are kept wholly as text, including the number, unlike the offers above, whose
    // ids and amounts are integers.
    const auto records = WebAnswers::readExchangeRecords(*ServiceAnswer("get_change_record"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].strGood, "一万金币");
    EXPECT_EQ(records[0].strNum, "1");
    EXPECT_EQ(records[0].strNeed, "彩蛋2");
    EXPECT_EQ(records[0].strTime, "2026-12-01");
    EXPECT_EQ(records[0].strStatus, "已发放");

    const auto mails = WebAnswers::readMails(*ServiceAnswer("get_user_email"));
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].nID, 1);
    EXPECT_EQ(mails[0].nSenderID, 0);
    EXPECT_EQ(mails[0].strCaption, "欢迎");
    EXPECT_EQ(mails[0].strContent, "欢迎来到游戏");
    EXPECT_FALSE(mails[0].bIsRead);
    EXPECT_EQ(mails[0].strAttach, "金币X100");
    EXPECT_EQ(mails[0].nSendDate, 1766000000);
    EXPECT_EQ(mails[0].nOverDate, 1799000000);
    const MailStateAnswer state = WebAnswers::readMailState(*ServiceAnswer("update_user_email"));
    EXPECT_EQ(state.nMailID, 1);
    EXPECT_EQ(state.nState, 1);
    const MailAttachAnswer attach = WebAnswers::readMailAttach(*ServiceAnswer("get_email_attach"));
    EXPECT_EQ(attach.nMailID, 1);
    // The mail list above gives the attachment only as display text, "金币X100". This answer gives
    // it as prop id and count, {3, 100}, which can be added to a bag.
    EXPECT_EQ(attach.props, (std::vector<tagPropCell>{{3, 100}}));

    const auto config =
        WebAnswers::readNotificationConfig(*ServiceAnswer("GetNotificationClientConfig"));
    ASSERT_EQ(config.size(), 1u);
    EXPECT_EQ(config[0].strCode, "FIXEDFREEDRAW");
    EXPECT_EQ(config[0].nValue, 72000);
    const ServerTimeAnswer time = WebAnswers::readServerTime(*ServiceAnswer("getServerTime"));
    EXPECT_EQ(time.nYear, 2026);
    // The month counts from 1 here, so December is 12, while std::tm would hold 11.
    EXPECT_EQ(time.nMonth, 12);
    EXPECT_EQ(time.nDay, 24);
    EXPECT_EQ(time.nHour, 12);
    EXPECT_EQ(time.nSecond, 0);
    const UpdateAnswer update = WebAnswers::readUpdate(
        *Parse(R"({"action":"check_update","result":-1,"url":"http://127.0.0.1/zevad.apk"})"));
    // The result is kept as the number sent, because a plain yes or no would lose the -1. The
    // address is read from the top level, as this answer has no "info".
    EXPECT_EQ(update.nResult, -1);
    EXPECT_EQ(update.strUrl, "http://127.0.0.1/zevad.apk");
}

struct LenientCase {
    // Shown with each failure, to tell which row of the table it came from.
    const char* name;
    // Put into the body as it stands, so it must be a complete JSON value; a text needs its own
    // quotes, as in the last row.
    const char* info;  // the "info" object of a treasure answer
    int64_t gold;
    int64_t diamond;
};

// A count is taken from a number or from a string of digits. Whatever else comes, or nothing at
// all, gives 0, and the reader neither fails nor carries over an earlier value.
TEST(WebAnswerRead, LenientFieldsOfOneAnswer) {
    const LenientCase cases[] = {
        {"numbers", R"({"Gold":52000,"Diamond":3})", 52000, 3},
        {"digit strings", R"({"Gold":"52000","Diamond":"3"})", 52000, 3},
        {"missing keys", R"({})", 0, 0},
        {"wrong types", R"({"Gold":{"v":1},"Diamond":[3]})", 0, 0},
        {"booleans are no 64-bit counts", R"({"Gold":true,"Diamond":false})", 0, 0},
        {"empty string", R"({"Gold":"","Diamond":"x"})", 0, 0},
        {"info not an object", R"("金币")", 0, 0},
    };
    for (const LenientCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only "info" changes from row to row. In the last row it is a string, so there is no
        // object to look in and both counts stay 0.
        const TreasureInfo treasure = WebAnswers::readTreasure(*Parse(
            std::string(R"({"action":"get_treasure_info","result":1,"info":)") + c.info + "}"));
        EXPECT_EQ(treasure.lGold, c.gold);
        EXPECT_EQ(treasure.lDiamond, c.diamond);
    }
}

TEST(WebAnswerRead, TextsAreBoundedOnACharacterBoundary) {
    std::string longName;
    // The character takes three bytes in UTF-8, so the name is 120 bytes long, well past the
    // bound.
    for (int i = 0; i < 40; ++i) longName += "张";
    const auto rooms = WebAnswers::readRankList(
        *Parse(R"({"action":"get_rank_list","result":1,"info":[{"Name":")" + longName +
               R"(","Number":12345678901234567890123456789012345678901234567890}]})"));
    ASSERT_EQ(rooms.entries.size(), 1u);
    // 63 is 21 times 3. A cut at 64 or 65 bytes would leave part of the 22nd character behind,
    // which is not valid UTF-8.
    EXPECT_EQ(rooms.entries[0].strName, longName.substr(0, 63));  // 21 whole characters
    // The number has 50 digits, more than a 64-bit integer can hold. Only the length of the text
    // is checked, so its exact digits are left open.
    EXPECT_LE(rooms.entries[0].strNumber.size(), 32u);
}

TEST(WebAnswerRead, DeepOrOversizedBodiesAreRefused) {
    // Builds an answer whose "info" is the given number of arrays, one inside the other and
    // correctly closed, so that depth is the only reason to refuse it.
    auto nested = [](const int depth) {
        return R"({"action":"get_tips","result":1,"info":)" + std::string(depth, '[') +
               std::string(depth, ']') + "}";
    };
    // Ordinary nesting has to pass, so the depth limit must lie above this. The 200000 levels
    // below could exhaust the stack of a parser that calls itself for each level.
    EXPECT_TRUE(WebAnswer::Parse(nested(20)));
    EXPECT_FALSE(WebAnswer::Parse(nested(200000)));
    // The filler alone is as long as the limit, so with the rest of the frame around it the body
    // is just over.
    const std::string huge =
        R"({"action":"get_tips","info":")" + std::string(WebLimits::kMaxBodyBytes, 'x') + R"("})";
    EXPECT_FALSE(WebAnswer::Parse(huge));
    // A body cut short, or with a stray zero byte, is no answer either.
    EXPECT_FALSE(WebAnswer::Parse(R"({"action":"get_tips","result":1)"));
    // The body is joined from pieces because a string built from one literal would end at the zero
    // byte, and the test would then only repeat the case of a body cut short.
    EXPECT_FALSE(WebAnswer::Parse(std::string(R"({"action":"get)") + '\0' + R"(_tips"})"));
}

}  // namespace
