#pragma once
// Readers of the web answers: each takes a parsed answer and returns what its
// screen uses, read leniently (a missing key reads as 0, false or ""; an
// integer may be a digit string, a text a number) and bounded (texts cut on a
// character boundary, lists cut at their limit, counts never negative). They
// read whatever the answer holds; whether "result" said yes is the caller's
// question (WebAnswer::succeeded).

#include <string>
#include <vector>

#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebRecords.h"

namespace WebAnswers {

UpdateAnswer readUpdate(const WebAnswer& answer);  // "check_update"
// "reg", "login", "autologin", "sdk_login".
LoginAnswer readLogin(const WebAnswer& answer);
bool isLoginAction(const std::string& action);

std::vector<GameRoomInfo> readServers(const WebAnswer& answer);     // "get_servers"
std::vector<ArenaRoomInfo> readMatchList(const WebAnswer& answer);  // "get_match_list"
// "get_server_ip", "quick_start_game", "continue_match": the "info" object.
ServerAddressAnswer readServerAddress(const WebAnswer& answer);
JoinMatchAnswer readJoinMatch(const WebAnswer& answer);  // "join_match"
ArenaState readRunningMatch(const WebAnswer& answer);    // "get_running_match"
ArenaResult readFinishMatch(const WebAnswer& answer);    // "finish_match"

UserHallInfo readSelfInfo(const WebAnswer& answer);    // "get_selfinfo"
UserInfoAnswer readUserInfo(const WebAnswer& answer);  // "get_userinfo"
int readChangeAvatar(const WebAnswer& answer);         // "change_avatar"
TreasureInfo readTreasure(const WebAnswer& answer);    // "get_treasure_info"
VipAnswer readVipInfo(const WebAnswer& answer);        // "get_vip_info"
SignInfo readSignInfo(const WebAnswer& answer);        // "get_sign_info"
SignInAnswer readSignIn(const WebAnswer& answer);      // "sign_in"
int readGiftBagFlag(const WebAnswer& answer);          // "gift_bag_info"

// "user_prop_count": a timed prop's end date becomes the whole hours left from `now`.
std::vector<tagPropCell> readPropCount(const WebAnswer& answer, int64_t now);
UsePropAnswer readUseProp(const WebAnswer& answer);        // "useprop"
int readDiscardProp(const WebAnswer& answer);              // "discardprop": the prop id
DiamondBuyAnswer readDiamondBuy(const WebAnswer& answer);  // "diamondbuy"
// "info" as an object of prop id → count ("get_gift_bag").
std::vector<tagPropCell> readPropObject(const WebAnswer& answer, const char* key = "info");
// "times_card_count": the counts of the times cards 295 to 297.
std::vector<tagPropCell> readTimesCards(const WebAnswer& answer);
TableUserAnswer readTableUser(const WebAnswer& answer);  // "tableuser"

NoteAnswer readNote(const WebAnswer& answer);  // "getnote"
// "get_tips", "get_notice": "info" as a list of texts (one text counts as a list of one).
std::vector<std::string> readTexts(const WebAnswer& answer);

SpinRecordAnswer readSpinRecord(
    const WebAnswer& answer);                          // "get_spin_record", "get_my_spin_record"
SpinDrawAnswer readSpinDraw(const WebAnswer& answer);  // "run_spin"
std::vector<TaskItemInfo> readTasks(const WebAnswer& answer);  // "get_task_info"
RefreshTaskAnswer readRefreshTask(const WebAnswer& answer);    // "refresh_task"
TaskPrizeAnswer readTaskPrize(const WebAnswer& answer);        // "get_task_prize"
RankListAnswer readRankList(const WebAnswer& answer);          // "get_rank_list"

std::vector<NotificationConfigEntry> readNotificationConfig(const WebAnswer& answer);
ServerTimeAnswer readServerTime(const WebAnswer& answer);  // "getServerTime"

ExchangeAnswer readExchange(const WebAnswer& answer);  // "exchange"
std::vector<ExchangePropInfo> readExchangeList(const WebAnswer& answer);
std::vector<ExchangeRecardInfo> readExchangeRecords(const WebAnswer& answer);

std::vector<MailItemInfo> readMails(const WebAnswer& answer);  // "get_user_email"
MailStateAnswer readMailState(const WebAnswer& answer);        // "update_user_email"
MailAttachAnswer readMailAttach(const WebAnswer& answer);      // "get_email_attach"

}  // namespace WebAnswers
