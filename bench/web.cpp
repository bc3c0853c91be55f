// The largest web answers, from the request to the hall data: the request
// body built, the answer parsed and read, the store filled. Goal: under 50 µs
// each for a full mail list and a full ranking.

#include <benchmark/benchmark.h>

#include <string>

#include "Base/Log.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/Web/HttpReq.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

namespace {

// Builds two large JSON answers once, then times the client's work on them: making the request
// body, parsing the answer and turning it into typed data. No network is involved, as the answer
// is a ready string. The mail run goes through the shared HallDataManager and has to empty its
// list on each pass, while the ranking run reads into a list local to the pass. Each run also
// reports its row count and body size, which show that the answer was really read.
constexpr int kMails = 100;  // a full mailbox as the service sends it
constexpr int kRanks = 50;   // "maxline=50"

std::string MailListAnswer() {
    std::string body = R"({"action":"get_user_email","result":1,"info":[)";
    for (int i = 1; i <= kMails; ++i) {
        // A comma goes before each item but the first, which keeps the array valid JSON without a
        // trailing comma.
        if (i > 1) body += ',';
        body +=
            R"({"ID":)" + std::to_string(i) + R"(,"SenderID":0,"Caption":"系统奖励第)" +
            std::to_string(i) +
            R"(期","Content":"恭喜您在本周的排行榜中名列前茅，这是您的奖励，请在有效期内领取附件中的奖励道具，过期将自动失效。",)"
            R"("IsRead":0,"Attach":"金币X5000,记牌器X1","SendDate":1766000000,"OverDate":1799000000})";
    }
    return body + "]}";
}

std::string RankingAnswer() {
    std::string body =
        R"({"action":"get_rank_list","result":1,"running":"1","myrank":{"Rank":12,"Number":3400},"info":[)";
    for (int i = 1; i <= kRanks; ++i) {
        if (i > 1) body += ',';
        // Numbers fall as the rank rises: rank 1 gets 99999 and user 10001, rank 50 gets 99950 and
        // user 10050.
        body += R"({"Rank":)" + std::to_string(i) + R"(,"Number":)" + std::to_string(100000 - i) +
                R"(,"UserID":)" + std::to_string(10000 + i) + R"(,"Name":"斗地主高手)" +
                std::to_string(i) +
                R"(","FaceID":5,"CustomFaceVer":0,"Gender":1,"Prop1":3,"Num1":10000,)"
                R"("Prop2":296,"Num2":2,"Prop3":0,"Num3":0})";
    }
    return body +
           R"(],"history":[{"InTime":"2026-12-01","PropInfo":"金币X10000","Status":"已发放"}]})";
}

void BM_MailList(benchmark::State& state) {
    base::Log::SetLevel(base::LogLevel::Off);
    // userID() and digest() take no arguments, so the account has to be in place before the loop
    // builds its parameters.
    SetHallText(g_pszUserID, "10001");
    SetHallText(g_pszUserPassword, "0123456789abcdef0123456789abcdef");
    const std::string body = MailListAnswer();
    HallDataManager& store = *HallDataManager::getInstance();
    for (auto _ : state) {
        const WebParams params = WebParams().userID().digest().add("lastmaxid", 0);
        std::string request = HttpReq::BuildBody("get_user_email", &params);
        benchmark::DoNotOptimize(request);
        // The result is dereferenced without a test, so a change to the answer builder has to keep
        // the JSON valid.
        const auto answer = WebAnswer::Parse(body);
        // Each pass must fill an empty list; otherwise passes would not do equal work, and the
        // count after the loop could cover more than one answer.
        store.getMailInfo().clear();
        store.readAnswer(*answer);
        benchmark::DoNotOptimize(store.getMailInfo().data());
    }
    state.counters["mails"] = static_cast<double>(store.getMailInfo().size());
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_MailList)->Unit(benchmark::kMicrosecond);

void BM_Ranking(benchmark::State& state) {
    base::Log::SetLevel(base::LogLevel::Off);
    SetHallText(g_pszUserID, "10001");
    const std::string body = RankingAnswer();
    // Declared outside the loop because the list it is taken from dies with each pass.
    size_t rows = 0;
    for (auto _ : state) {
        // The "maxline" value repeats kRanks as a plain number, so change the two together. The
        // digest is not part of this request, hence no password is set above.
        const WebParams params = WebParams()
                                     .userID()
                                     .add("type", 9)
                                     .add("period", 1)
                                     .add("kindid", 0)
                                     .add("running", 1)
                                     .add("matchid", 7)
                                     .add("maxline", 50)
                                     .add("startrank", 1);
        std::string request = HttpReq::BuildBody("get_rank_list", &params);
        benchmark::DoNotOptimize(request);
        const auto answer = WebAnswer::Parse(body);
        const RankListAnswer list = WebAnswers::readRankList(*answer);
        rows = list.entries.size();
        // Passing the pointer out keeps the compiler from discarding the list as unused.
        benchmark::DoNotOptimize(list.entries.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_Ranking)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
