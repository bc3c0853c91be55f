// zevad-webcall: talks to a web service the way the hall does. Each step sends
// one web action through the client's request builder, waits for its answer
// and prints what the hall data store read from it. The password digest is
// never printed.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Base/Log.h"
#include "Engine/MainThreadQueue.h"
#include "Global/CURLRequestDelegate.h"
#include "Global/JUtility.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/Web/HttpReq.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

namespace {

// Parses the command line into options and a list of steps, turns each step into a stored send
// call, then runs the calls one at a time in the order given. RunStep hands a StepScreen to the
// send call, drains the main-thread queue until the screen is done or the wait runs out, loads the
// answer into the HallDataManager singleton, and prints the line Summary builds from that store,
// from the hall globals or from the answer itself. The web root must be set before the first send,
// and the store must read an answer before Summary runs. The first failing step ends the run.
constexpr const char* kVersion = "zevad-webcall 1.0";

void PrintHelp() {
    std::printf(
        "zevad-webcall: sends hall web actions to a web service and prints what the hall reads.\n"
        "  --root URL          the web root (ending in /vextr/)\n"
        "  --account NAME      the account of the login steps\n"
        "  --password TEXT     its password (sent only as its MD5 digest)\n"
        "  --wait S            seconds to wait for each answer (default 45)\n"
        "  --help, --version\n"
        "Steps, run in order (a failed step stops the run, exit 1):\n"
        "  reg login autologin selfinfo treasure vip signinfo signin props mail tips\n"
        "  notice note tasks matches giftbag records rooms:KIND serverip:KIND:TYPE\n"
        "  rank:TYPE exchange:PROPID useprop:ID\n");
}

// Returns 2 so that main can report and leave in one statement; a step that fails while running
// gives exit code 1 instead.
int BadArgument(const std::string& arg, const char* why) {
    std::fprintf(stderr, "zevad-webcall: bad argument %s: %s (see --help)\n", arg.c_str(), why);
    return 2;
}

// Accepts plain digits only, so signs, spaces and an empty text are refused. The limit of nine
// digits keeps the largest value at 999999999, which fits an int, so atoi cannot overflow. Leading
// zeros pass: "007" gives 7. On failure out is left untouched.
bool ParseInt(const std::string& text, int& out) {
    if (text.empty() || text.size() > 9) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    out = std::atoi(text.c_str());
    return true;
}

// The step's screen: keeps the one answer (or failure) it gets.
class StepScreen : public CURLRequestDelegate {
public:
    // Stays null unless onWebAnswer ran and the body parsed, so RunStep checks it before
    // dereferencing.
    std::unique_ptr<WebAnswer> answer;
    // Raw text of the response, kept so that onWebAnswer can build an answer this screen owns.
    std::string body;
    bool failed = false;
    bool unreadable = false;
    std::string error;
    // Ends the wait loop in RunStep. It is set last, when the other fields already hold their
    // final values.
    bool done = false;

    void onHttpRequestCompleted(engine::HttpClient* client,
                                const engine::HttpResponse& response) override {
        // The body has to be stored before the base handler runs, because onWebAnswer parses it
        // from here. With the two lines swapped it would parse an empty text.
        body = response.body;
        CURLRequestDelegate::onHttpRequestCompleted(client, response);
        done = true;
    }

protected:
    // The answer passed in is only a reference, while RunStep needs one after the callback has
    // returned. Parsing the body again gives the screen its own object.
    void onWebAnswer(const WebAnswer&) override { answer = WebAnswer::Parse(body); }
    // Turns the kind of failure into the text RunStep prints after "failed:". A status failure
    // includes the number, for example "HTTP status 404".
    void onWebFailure(const WebFailure& failure) override {
        failed = true;
        switch (failure.kind) {
            case engine::HttpFailure::kRefused:
                error = "connection refused";
                break;
            case engine::HttpFailure::kTimedOut:
                error = "timed out";
                break;
            case engine::HttpFailure::kStatus:
                error = "HTTP status " + std::to_string(failure.status);
                break;
            // Kinds without a wording of their own use the text the failure carries.
            default:
                error = failure.error;
        }
    }
    void onWebUnreadable(const std::string&) override { unreadable = true; }
};

using Sender = std::function<uint64_t(CURLRequestDelegate*)>;

// Filled by main while it reads the arguments, and passed on as const afterwards. The steps keep
// their command-line order, which is also the order they run in.
struct Options {
    std::string root;
    std::string account;
    std::string password;
    int waitSeconds = 45;
    std::vector<std::string> steps;
};

// What the store (or the step's reader) took from the answer, one line.
std::string Summary(const std::string& step, const WebAnswer& answer) {
    // Most branches read the store, so RunStep must have called readAnswer first. The tasks, rank,
    // exchange and records branches read the answer directly through WebAnswers.
    HallDataManager& store = *HallDataManager::getInstance();
    // Puts the separator between texts and not before the first: "a" and "b" become "a | b", and
    // an empty list gives an empty text.
    auto join = [](const std::vector<std::string>& texts) {
        std::string out;
        for (const auto& t : texts) out += (out.empty() ? "" : " | ") + t;
        return out;
    };
    if (step == "reg" || step == "login" || step == "autologin") {
        const UserAccountInfo& a = store.getMyAccountInfo();
        return "user " + a.strUserID + " account " + a.strAccount + " nickname " + a.strNickName +
               " gold " + a.strScore + " face " + std::to_string(a.nFaceID) +
               " (digest kept, not shown)";
    }
    if (step == "selfinfo") {
        const UserHallInfo& h = store.getMyHallInfo();
        return "nickname " + h.strNickName + " level " + h.strLevel + " games " + h.strTotalCount +
               " win rate " + std::to_string(h.dWinning);
    }
    // The store's gold and the global g_pszUserGold are printed side by side, so a difference
    // between the two shows in the output.
    if (step == "treasure") {
        const TreasureInfo& t = store.getMyTreasure();
        return "gold " + std::to_string(t.lGold) + " diamonds " + std::to_string(t.lDiamond) +
               " eggs " + std::to_string(t.lColorEgg) + " spin tickets " +
               std::to_string(t.lSpinTicket) + " (g_pszUserGold " + g_pszUserGold + ")";
    }
    if (step == "vip") return std::string("VIP order ") + g_pszMemberOrder;
    if (step == "signinfo" || step == "signin") {
        return "signed days " + std::to_string(store.getSignInfo().nSignCount) +
               (store.getSignInfo().bSignedToday ? ", signed today" : ", not signed today") +
               " gold " + g_pszUserGold;
    }
    // Steps with arguments arrive here in full, such as "useprop:12", so they are matched by their
    // beginning. The line lists the store's props as id and count: prop 3 held twice prints as
    // "3x2".
    if (step == "props" || step.rfind("useprop", 0) == 0) {
        std::string out = "props:";
        for (const tagPropCell& c : store.getMyPropVec())
            out += " " + std::to_string(c.nPropID) + "x" + std::to_string(c.nCount);
        return out;
    }
    if (step == "mail") {
        std::string out = std::to_string(store.getMailInfo().size()) + " mails";
        // Unread mails are marked, for example "1 mails | #7 Hello (new)".
        for (const MailItemInfo& m : store.getMailInfo())
            out +=
                " | #" + std::to_string(m.nID) + " " + m.strCaption + (m.bIsRead ? "" : " (new)");
        return out;
    }
    if (step == "tips") return "banner texts: " + join(store.getBroadcastVec());
    if (step == "notice") return "notice: " + join(store.getNoticeVec());
    if (step == "note") {
        return "max notice " + std::to_string(store.getMaxNotice()) + ", timed notices " +
               std::to_string(store.getRollNotice().size()) + ", banner now: \"" +
               store.getOneBroadcast() + "\"";
    }
    if (step == "tasks") {
        std::string out;
        for (const TaskItemInfo& t : WebAnswers::readTasks(answer))
            out += (out.empty() ? "" : " | ") + t.strName + " " + std::to_string(t.nProgress) +
                   "/" + std::to_string(t.nTarget);
        return "tasks: " + out;
    }
    if (step.rfind("rooms", 0) == 0) {
        std::string out;
        for (const GameRoomInfo& r : store.getGameRoomInfo())
            out += (out.empty() ? "" : " | ") + r.strName + " base " +
                   std::to_string(r.nBaseScore) + " min " + std::to_string(r.nMinScore);
        return "rooms: " + out;
    }
    if (step == "matches") {
        std::string out;
        for (const ArenaRoomInfo& r : store.getArenaRoomInfo())
            out += (out.empty() ? "" : " | ") + std::to_string(r.nID) + " " + r.strName;
        return "arenas: " + out;
    }
    if (step.rfind("serverip", 0) == 0) {
        return std::string("room server ") + g_pszIP + ":" + g_pszPort + " type " +
               std::to_string(g_nCurrentServerType) + " min " + std::to_string(g_nMinEnterScore);
    }
    // The list is read from the answer for this line alone. An empty list still prints the
    // player's own rank.
    if (step.rfind("rank", 0) == 0) {
        const RankListAnswer list = WebAnswers::readRankList(answer);
        std::string out = "my rank " + std::to_string(list.nMyRank);
        for (const RankItemInfo& e : list.entries) out += " | " + e.strRank + ". " + e.strName;
        return out;
    }
    if (step.rfind("exchange", 0) == 0) {
        std::string out;
        for (const ExchangePropInfo& o : WebAnswers::readExchangeList(answer))
            out += (out.empty() ? "" : " | ") + o.strDescription + " for " +
                   std::to_string(o.nNeedNum) + " of " + std::to_string(o.nNeedID);
        return "offers: " + out;
    }
    if (step == "records") {
        return std::to_string(WebAnswers::readExchangeRecords(answer).size()) + " exchange records";
    }
    if (step == "giftbag")
        return "gift bag flag " + std::to_string(store.getMyHallInfo().nGiftBagFlag);
    // The steps MakeSender accepts each have a branch above, so a new step needs one there as
    // well, or its line ends after the colon.
    return "";
}

// Checks one step and stores in send the call that will carry it out. Nothing is sent here. False
// means an unknown name, a wrong number of arguments or an argument that is not a plain number.
bool MakeSender(const Options& o, const std::string& step, Sender& send) {
    // main calls this after reading the whole command line, so the password is final wherever its
    // option stood. Steps that do not log in leave the digest unused.
    const std::string digest = JUtility::md5(o.password);
    const std::string uuid = JUtility::getUDID(false);
    std::vector<std::string> parts;
    // Splits at the colons: "serverip:2:1" gives "serverip", "2" and "1". For the last part colon
    // is npos, and substr cuts the oversized length at the end of the text. A trailing colon
    // yields an empty part, which ParseInt refuses below.
    for (size_t start = 0;;) {
        const size_t colon = step.find(':', start);
        parts.push_back(step.substr(start, colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    // There is at least one part even for an empty step, so the size cannot go below zero. n[0] is
    // the number after the first colon.
    std::vector<int> n(parts.size() - 1);
    for (size_t i = 1; i < parts.size(); ++i)
        if (!ParseInt(parts[i], n[i - 1])) return false;
    const std::string& name = parts[0];
    const auto args = [&](const size_t count) { return n.size() == count; };
    using R = HttpReq;
    if (name == "reg" && args(0)) {
        // The lambdas here capture by value, since they run after MakeSender has returned and its
        // digest, uuid and n are gone.
        send = [=](auto* s) {
            return R::sendRegisterRequest(s, o.account, o.account, digest, 0, 0, uuid);
        };
    } else if (name == "login" && args(0)) {
        send = [=](auto* s) { return R::sendLoginRequest(s, o.account, digest, uuid); };
    } else if (name == "autologin" && args(0)) {
        send = [=](auto* s) { return R::sendAutoLoginRequest(s, o.account, digest, uuid); };
    } else if (name == "rooms" && args(1)) {
        send = [=](auto* s) { return R::sendGetServersRequest(s, n[0]); };
    } else if (name == "serverip" && args(2)) {
        send = [=](auto* s) { return R::sendServerIPRequest(s, n[0], n[1]); };
    } else if (name == "rank" && args(1)) {
        send = [=](auto* s) { return R::sendGetRankListRequest(s, n[0]); };
    } else if (name == "exchange" && args(1)) {
        send = [=](auto* s) { return R::sendGetExchangeListRequest(s, n[0]); };
    } else if (name == "useprop" && args(1)) {
        send = [=](auto* s) { return R::sendUsePropRequest(s, n[0]); };
    } else if (args(0)) {
        // Requests that need nothing but the delegate share one signature, so a table of function
        // pointers is enough. It is static and built once, on first use.
        static const std::map<std::string, uint64_t (*)(CURLRequestDelegate*)> plain = {
            {"selfinfo", &R::sendGetSelfInfoRequest}, {"treasure", &R::sendGetTreasureInfoRequest},
            {"vip", &R::sendGetVipInfoRequest},       {"signinfo", &R::sendGetSignInfoRequest},
            {"signin", &R::sendSignInRequest},        {"props", &R::sendGetPropCountRequest},
            {"tips", &R::sendGetTipsRequest},         {"notice", &R::sendGetNoticeRequest},
            {"tasks", &R::sendGetTaskInfoRequest},    {"matches", &R::sendGetMatchListRequest},
            {"giftbag", &R::sendGiftBagInfoRequest},  {"records", &R::sendGetExchangeRecordRequest},
        };
        if (name == "mail") {
            // The last mail id is read when the step is sent, not when the sender is made. The
            // senders all exist before the first step runs, so a value captured here would miss
            // what earlier steps put in the store.
            send = [](auto* s) {
                return R::sendGetUserEmailRequest(s,
                                                  HallDataManager::getInstance()->getLastMailID());
            };
        } else if (name == "note") {
            // As with mail, both maxima are read at sending time, so a second "note" in one run
            // asks from the values the store holds by then.
            send = [](auto* s) {
                const HallDataManager& store = *HallDataManager::getInstance();
                return R::sendGetNoteRequest(s, store.getMaxNotice(), store.getMaxBroadcast());
            };
        } else {
            const auto found = plain.find(name);
            if (found == plain.end()) return false;
            send = found->second;
        }
    } else {
        return false;
    }
    return true;
}

// One step: send, wait, read. False when it failed.
bool RunStep(const Options& o, const std::string& step, const Sender& send) {
    StepScreen screen;
    // A result of 0 means no request went out, so there is nothing to wait for.
    if (send(&screen) == 0) {
        std::printf("%s: not sent (no web root)\n", step.c_str());
        return false;
    }
    // The steady clock keeps the deadline right when the system time is changed during the wait.
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(o.waitSeconds);
    while (!screen.done && std::chrono::steady_clock::now() < stop) {
        // No engine loop runs in this tool, so the wait has to drain the main-thread queue itself
        // for queued work to run. It sleeps only when nothing was queued, which avoids a busy loop
        // without slowing a burst of work.
        if (engine::MainThreadQueue::shared().drain() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Tests the flag and not the clock, so an answer that arrives in the last drain before the
    // deadline still counts.
    if (!screen.done) {
        std::printf("%s: no answer within %d s\n", step.c_str(), o.waitSeconds);
        return false;
    }
    if (screen.failed) {
        std::printf("%s: failed: %s\n", step.c_str(), screen.error.c_str());
        return false;
    }
    // The null test also covers a completed request that set neither failed nor unreadable but
    // left no parsed answer.
    if (screen.unreadable || !screen.answer) {
        std::printf("%s: the answer is not a JSON object\n", step.c_str());
        return false;
    }
    const WebAnswer& answer = *screen.answer;
    // The service answered but turned the action down. The store is left as it was, and the
    // service's own text is printed.
    if (!answer.succeeded()) {
        std::printf("%s: refused: %s\n", step.c_str(), answer.info().c_str());
        return false;
    }
    // Has to come before Summary, which would otherwise print what the store held before this
    // step. Later steps also build on these values.
    HallDataManager::getInstance()->readAnswer(answer);
    std::printf("%s: %s\n", step.c_str(), Summary(step, answer).c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Line buffering makes each result appear as its step ends, even when the output goes to a
    // pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    base::Log::SetLevel(base::LogLevel::Warn);
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again as a step. It returns false when the option is the last argument. A value
        // is taken as it stands, even if it begins with two dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        if (a == "--help") {
            PrintHelp();
            return 0;
        } else if (a == "--version") {
            std::printf("%s\n", kVersion);
            return 0;
        } else if (a == "--root") {
            if (!value(o.root)) return BadArgument(a, "needs a URL");
            if (o.root.rfind("http://", 0) != 0 && o.root.rfind("https://", 0) != 0)
                return BadArgument(o.root, "not an http URL");
            // The strict comparison leaves room in g_szHomePage for the terminating zero.
            if (o.root.size() >= sizeof g_szHomePage) return BadArgument(o.root, "longer than 63");
        } else if (a == "--account") {
            if (!value(o.account) || o.account.empty()) return BadArgument(a, "needs a name");
        } else if (a == "--password") {
            if (!value(o.password) || o.password.empty()) return BadArgument(a, "needs a text");
        } else if (a == "--wait") {
            std::string text;
            // The order matters: the value must exist before it is parsed and be parsed before its
            // range is tested. "0" parses but is refused.
            if (!value(text) || !ParseInt(text, o.waitSeconds) || o.waitSeconds < 1)
                return BadArgument(a, "needs a whole number of seconds, at least 1");
        } else if (a.rfind("--", 0) == 0) {
            return BadArgument(a, "unknown option");
        } else {
            o.steps.push_back(a);
        }
    }
    if (o.root.empty()) return BadArgument("--root", "missing");
    if (o.steps.empty()) return BadArgument("steps", "none given");
    std::vector<Sender> senders;
    // The senders are all built before anything is sent, so a misspelt last step ends the run with
    // exit code 2 before the first request goes out.
    for (const std::string& step : o.steps) {
        Sender send;
        if (!MakeSender(o, step, send)) return BadArgument(step, "not a step");
        const bool login = step == "reg" || step == "login" || step == "autologin";
        // Tested after the options are complete, so --account and --password may also follow the
        // step on the command line.
        if (login && (o.account.empty() || o.password.empty()))
            return BadArgument(step, "needs --account and --password");
        senders.push_back(std::move(send));
    }
    // The request builder needs the root before the first send; without one a step reports that it
    // was not sent.
    SetHallText(g_szHomePage, o.root.c_str());
    // steps and senders were filled together, so index i names the same step in both.
    for (size_t i = 0; i < o.steps.size(); ++i)
        if (!RunStep(o, o.steps[i], senders[i])) return 1;
    return 0;
}
