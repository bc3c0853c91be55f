// Every web-answer reader and the hall data store, fed arbitrary bytes as the
// body of each action. The first byte picks the action; when its high bit is
// set the rest is framed as that action's successful answer
// ({"action":…,"result":1,<rest>), otherwise it is the whole body. Checks the
// bounds every reader promises: texts within their limits, counts never
// negative, lists no longer than their limit, the hall globals terminated.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "Base/Clock.h"
#include "Base/Log.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

namespace {

// A name's position is what the first input byte selects, so inserting or reordering names changes
// the action that a saved input reaches. The low seven bits can address 128 positions, which
// covers these 45 names with room to spare.
constexpr const char* kActions[] = {
    "check_update",
    "reg",
    "login",
    "autologin",
    "sdk_login",
    "get_servers",
    "get_match_list",
    "get_server_ip",
    "quick_start_game",
    "continue_match",
    "join_match",
    "get_running_match",
    "finish_match",
    "get_selfinfo",
    "get_userinfo",
    "change_avatar",
    "get_treasure_info",
    "get_vip_info",
    "get_sign_info",
    "sign_in",
    "gift_bag_info",
    "user_prop_count",
    "useprop",
    "discardprop",
    "diamondbuy",
    "get_gift_bag",
    "times_card_count",
    "tableuser",
    "getnote",
    "get_tips",
    "get_notice",
    "get_spin_record",
    "run_spin",
    "get_task_info",
    "refresh_task",
    "get_task_prize",
    "get_rank_list",
    "GetNotificationClientConfig",
    "getServerTime",
    "exchange",
    "get_exchange_list",
    "get_change_record",
    "get_user_email",
    "update_user_email",
    "get_email_attach",
};
constexpr size_t kActionCount = sizeof kActions / sizeof kActions[0];

// Uses abort rather than assert, so the checks also hold in builds with NDEBUG. The fuzzer sees
// the abort as a crash and keeps the input that caused it.
void Check(const bool condition) {
    if (!condition) std::abort();
}

// Limits are in bytes, not characters. Callers with a tighter bound than the long-text one pass it
// themselves.
void CheckText(const std::string& text, const size_t limit = WebLimits::kMaxLongTextBytes) {
    Check(text.size() <= limit);
}

// Bounds the list as well as each count in it; a count of zero passes.
void CheckCells(const std::vector<tagPropCell>& cells) {
    Check(cells.size() <= WebLimits::kMaxListItems);
    for (const tagPropCell& cell : cells)
        Check(cell.nCount >= 0 && cell.nCount <= WebLimits::kMaxPropCount);
}

// N is deduced from the array, so the search stays inside the field, and passing a plain pointer
// does not compile.
template <size_t N>
void CheckTerminated(const char (&field)[N]) {
    Check(std::memchr(field, '\0', N) != nullptr);
}

// Runs the readers on one answer whatever action it names, so a reader also meets members meant
// for another action, or none of its own. Calls whose result is dropped still count: they run the
// reader under the sanitizers. A new reader needs a call here, with a check for each bound it
// promises.
void ReadEverything(const WebAnswer& answer) {
    using namespace WebAnswers;
    CheckText(answer.info(), WebLimits::kMaxTextBytes);
    CheckText(readUpdate(answer).strUrl);
    const LoginAnswer login = readLogin(answer);
    Check(login.account.strAccount.size() <= 32 && login.account.strPassword.size() <= 32);
    Check(login.activities.size() <= WebLimits::kMaxListItems);
    Check(readServers(answer).size() <= WebLimits::kMaxRooms);
    Check(readMatchList(answer).size() <= WebLimits::kMaxRooms);
    const ServerAddressAnswer address = readServerAddress(answer);
    // 15 bytes is the longest dotted IPv4 address, as in 255.255.255.255. Only the length is
    // checked, not that the text is an address.
    Check(address.strIP.size() <= 15 && address.strPort.size() <= 7);
    Check(address.nRelief >= 0 && address.nLeftTime >= 0);
    const JoinMatchAnswer join = readJoinMatch(answer);
    Check(join.address.strIP.size() <= 15 && join.nMatchLeftTime >= 0);
    Check(readRunningMatch(answer).nLeftTime >= 0);
    readFinishMatch(answer);
    CheckText(readSelfInfo(answer).strArea, WebLimits::kMaxTextBytes);
    CheckText(readUserInfo(answer).strNickName, 63);
    readChangeAvatar(answer);
    readTreasure(answer);
    readVipInfo(answer);
    Check(readSignInfo(answer).nSignCount >= 0);
    const SignInAnswer signIn = readSignIn(answer);
    Check(signIn.nGold >= 0 && signIn.nPropCount >= 0);
    readGiftBagFlag(answer);
    // Takes the current time as an argument. The clock was set by hand at the start of the run, so
    // the same input gives the same cells each time.
    CheckCells(readPropCount(answer, base::Clock::UnixTime()));
    const UsePropAnswer use = readUseProp(answer);
    Check(use.nUsed >= 0);
    CheckCells(use.added);
    readDiscardProp(answer);
    const DiamondBuyAnswer buy = readDiamondBuy(answer);
    Check(buy.nCount >= 0 && buy.lPrice >= 0);
    CheckCells(buy.bag);
    CheckCells(readPropObject(answer));
    CheckCells(readTimesCards(answer));
    readTableUser(answer);
    const NoteAnswer note = readNote(answer);
    Check(note.notes.size() <= WebLimits::kMaxListItems);
    Check(note.notices.size() <= WebLimits::kMaxListItems);
    Check(note.broadcasts.size() <= WebLimits::kMaxListItems);
    for (const NoticeInfo& notice : note.notices) CheckText(notice.strText);
    for (const std::string& text : readTexts(answer)) CheckText(text);
    Check(readSpinRecord(answer).grandPrix.size() <= WebLimits::kMaxListItems);
    const SpinDrawAnswer draw = readSpinDraw(answer);
    Check(draw.lPrice >= 0 && draw.prizes.size() <= WebLimits::kMaxListItems);
    Check(readTasks(answer).size() <= WebLimits::kMaxListItems);
    readRefreshTask(answer);
    CheckCells(readTaskPrize(answer).prize);
    const RankListAnswer rank = readRankList(answer);
    Check(rank.nMyRank >= 0 && rank.entries.size() <= WebLimits::kMaxListItems);
    for (const RankItemInfo& entry : rank.entries) Check(entry.rewards.size() <= 3);
    Check(readNotificationConfig(answer).size() <= WebLimits::kMaxListItems);
    readServerTime(answer);
    Check(readExchange(answer).nStore >= 0);
    Check(readExchangeList(answer).size() <= WebLimits::kMaxListItems);
    Check(readExchangeRecords(answer).size() <= WebLimits::kMaxListItems);
    for (const MailItemInfo& mail : readMails(answer)) CheckText(mail.strContent);
    readMailState(answer);
    CheckCells(readMailAttach(answer).props);
}

// Checks what the store holds after readAnswer, which is a separate path from the readers called
// directly, so the list limits are tested again here.
void CheckStore(HallDataManager& store) {
    CheckCells(store.getMyPropVec());
    Check(store.getMailInfo().size() <= WebLimits::kMaxListItems);
    Check(store.getRollNotice().size() <= WebLimits::kMaxListItems);
    Check(store.getGameRoomInfo().size() <= WebLimits::kMaxRooms);
    // These globals are fixed character arrays. A terminator anywhere inside is enough, since code
    // reading them as C strings then stops before the end of the array.
    CheckTerminated(g_pszUserID);
    CheckTerminated(g_pszUserAccount);
    CheckTerminated(g_pszUserNickName);
    CheckTerminated(g_pszUserPassword);
    CheckTerminated(g_pszAvatarID);
    CheckTerminated(g_pszUserGold);
    CheckTerminated(g_pszMemberOrder);
    CheckTerminated(g_pszIP);
    CheckTerminated(g_pszPort);
    // Asked several times because one answer may leave no broadcast, one or many, and each call
    // must still return a text within the limit.
    for (int i = 0; i < 4; ++i) CheckText(store.getOneBroadcast());
    store.getActivityOnInfo();
}

}  // namespace

// Undefined behaviour stops the run, except the JSON library's one noted in ubsan.supp.
extern "C" const char* __ubsan_default_options() {
    // ZEVAD_SOURCE_DIR has to be a string literal macro, or it would not join with the literals on
    // either side.
    return "halt_on_error=1:print_stacktrace=1:suppressions=" ZEVAD_SOURCE_DIR "/fuzz/ubsan.supp";
}

// Handles one input: build a body, parse it, run the readers, then load the same answer into the
// store and check that. It returns 0 on each path; a failure shows only as an abort or a sanitizer
// report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    base::Log::SetLevel(base::LogLevel::Off);
    // Set again for each input, so no result depends on the real time or on an earlier run.
    base::Clock::UseManual(0, 1'800'000'000);
    if (size == 0) return 0;
    // The high bit is masked off before the modulo. A first byte of 0xAD leaves 45, which wraps to
    // 0 and picks "check_update".
    const char* const action = kActions[(data[0] & 0x7F) % kActionCount];
    // With a single input byte this is an empty view. It points into the fuzzer's buffer, and the
    // bytes are copied into body below.
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string body;
    if (data[0] & 0x80) {
        // The frame opens the object but does not close it, so the input must bring its own
        // closing brace. For "login", the bytes "gold":5} give
        // {"action":"login","result":1,"gold":5}.
        body = std::string(R"({"action":")") + action + R"(","result":1,)";
        body.append(rest);
    } else {
        body.assign(rest);
    }
    // A body that does not parse is an ordinary outcome, not a failure, and the store is not
    // touched.
    const auto answer = WebAnswer::Parse(body);
    if (!answer) return 0;
    ReadEverything(*answer);
    // The store is a single instance that outlives the input. It is reset before it reads the
    // answer; otherwise a failure could depend on earlier inputs and not repeat from the saved
    // one.
    HallDataManager& store = *HallDataManager::getInstance();
    store.reset();
    store.readAnswer(*answer);
    CheckStore(store);
    return 0;
}
