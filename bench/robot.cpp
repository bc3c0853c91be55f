// The robot's whole lead decision (AndroidOutCard with its hand plan) on seeded
// 17- and 20-card hands holding 0 to 4 wild cards: the distribution of single
// decisions (median, p99, max) and the plan search's steps, fast and plain.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "Server/CServerLogic.h"
#include "Server/CStrongRobot.h"

namespace {

// Times the robot's decisions on seeded tables where chair 0 holds a chosen number of wild cards.
// MakeTables produces the tables, and the benchmarks pass them to CServerLogic for a lead or a
// hand plan, or turn them into views for CStrongRobot to play or call on. Each decision is timed
// alone with the steady clock. The samples are cleared at the start of an iteration, so the
// counters describe the last pass, and they must be sorted before median, 99th percentile and
// maximum are picked by position.
struct Table {
    BYTE wildCard = 0;
    BYTE hands[3][MAX_CARD_COUNT] = {};
    BYTE counts[3] = {};
    uint16_t me = 0;
    uint16_t land = 0;
};

// Chair 0 holds `n` cards with exactly `wild` wild cards; the rest is dealt to 1 and 2.
Table MakeTable(const long seed, const int n, const int wild) {
    // Restarts the shared generator, so a table depends only on its arguments and not on the
    // tables made before it.
    srand48(seed);
    Table table;
    const BYTE wildValue = static_cast<BYTE>(1 + lrand48() % 13);
    // A table with wild cards in chair 0's hand is always a wild game. With none in hand, even
    // seeds still play with a wild rank, held by the other chairs, and odd seeds play the classic
    // game.
    table.wildCard = wild > 0 || seed % 2 == 0 ? wildValue : 0;
    std::vector<BYTE> naturals;
    std::vector<BYTE> wilds;
    // The wild rank is set apart even when the game is classic, so with wild = 0 chair 0 holds no
    // card of that rank.
    for (const BYTE card : CLandLogic::m_cbCardData) {
        ((card & MASK_VALUE) == wildValue ? wilds : naturals).push_back(card);
    }
    // Shuffles from the end: position i-1 swaps with one of the positions 0 to i-1. The wild cards
    // stay out of it, because their number in chair 0's hand is fixed.
    for (size_t i = naturals.size(); i > 1; --i) {
        std::swap(naturals[i - 1], naturals[static_cast<size_t>(lrand48()) % i]);
    }
    int pos = 0;
    // wild must not exceed the four cards of the rank, or this would read past the list.
    for (int i = 0; i < wild; ++i) table.hands[0][pos++] = wilds[static_cast<size_t>(i)];
    // Position of the next undealt natural card. The deal to the other chairs goes on from here,
    // so no card is given out twice.
    size_t next = 0;
    while (pos < n) table.hands[0][pos++] = naturals[next++];
    table.counts[0] = static_cast<BYTE>(n);
    // Leftover wild cards go to the others.
    for (size_t i = static_cast<size_t>(wild); i < wilds.size(); ++i) naturals.push_back(wilds[i]);
    for (int c = 1; c < 3; ++c) {
        // The three hands add up to 54 cards: chair 0 with 20 leaves 17 and 17, chair 0 with 17
        // leaves 20 and 17.
        const int m = n == 20 ? 17 : (c == 1 ? 20 : 17);
        for (int k = 0; k < m && next < naturals.size(); ++k) {
            table.hands[c][table.counts[c]++] = naturals[next++];
        }
    }
    // The landlord is the chair with 20 cards: chair 0 when n is 20, otherwise chair 1.
    table.land = n == 20 ? 0 : 1;
    return table;
}

// Both ends of the wild range are included, so 0 to 4 with 2000 tables each gives 10000 tables.
std::vector<Table> MakeTables(const int n, const int wildFrom, const int wildTo,
                              const int perWild) {
    std::vector<Table> tables;
    for (int wild = wildFrom; wild <= wildTo; ++wild) {
        for (int i = 0; i < perWild; ++i) {
            // The seed follows from the card count, the wild count and the index: for n = 20, wild
            // = 4 and i = 0 it is 4000 + 0 + 1 + 2000000 = 2004001. Runs with the same settings
            // therefore meet the same tables.
            tables.push_back(MakeTable(1000L * wild + i + 1 + n * 100000L, n, wild));
        }
    }
    return tables;
}

// Sorts the caller's samples in place, so their link to the tables is lost afterwards. There must
// be at least one sample. With 10000 of them the median is at position 5000 and the 99th
// percentile at 9900.
void Report(benchmark::State& state, std::vector<double>& samples) {
    std::sort(samples.begin(), samples.end());
    const size_t count = samples.size();
    state.counters["median_us"] = samples[count / 2];
    state.counters["p99_us"] = samples[std::min(count - 1, count * 99 / 100)];
    state.counters["max_us"] = samples.back();
}

void DecisionDistribution(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int wildFrom = static_cast<int>(state.range(1));
    const int wildTo = static_cast<int>(state.range(2));
    const std::vector<Table> tables = MakeTables(n, wildFrom, wildTo, 2000);
    // One logic per table with its wild card already set, so the timed part holds nothing but the
    // decision.
    std::vector<CServerLogic> logics(tables.size());
    for (size_t i = 0; i < tables.size(); ++i) logics[i].SetLaiZi(tables[i].wildCard);
    std::vector<double> samples;
    for (auto _ : state) {
        samples.clear();
        for (size_t i = 0; i < tables.size(); ++i) {
            const Table& t = tables[i];
            CMD_C_OutCard out{};
            const auto start = std::chrono::steady_clock::now();
            // Null cards with zero counts mean that nothing lies on the table, so the robot has to
            // lead.
            const bool played = logics[i].AndroidOutCard(t.hands, t.counts, t.me, 0xFFFF, t.land,
                                                         nullptr, 0, 0, out);
            const auto stop = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(played);
            samples.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        }
    }
    Report(state, samples);
    state.counters["decisions"] = static_cast<double>(tables.size());
}

// Plan search steps per hand, fast and plain.
void PlanSteps(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int wild = static_cast<int>(state.range(1));
    const bool fast = state.range(2) != 0;
    const std::vector<Table> tables = MakeTables(n, wild, wild, 2000);
    std::vector<double> steps;
    std::vector<double> times;
    CServerLogic logic;
    for (auto _ : state) {
        steps.clear();
        times.clear();
        for (const Table& t : tables) {
            logic.SetLaiZi(t.wildCard);
            BYTE counts[RANK_COUNT] = {};
            BYTE cards[MAX_CARD_COUNT];
            // Works on a copy, because taking out the wild cards changes the array and the tables
            // are used again in the next iteration.
            std::copy(t.hands[0], t.hands[0] + t.counts[0], cards);
            // Splits the hand into the number of wild cards and a count per rank for the rest. A
            // 20-card hand with four wild cards gives w = 4 and 16 counted cards. This happens
            // before the clock starts.
            const BYTE w = logic.RemoveLaiZiCard(cards, t.counts[0], nullptr);
            logic.SwitchCardToIndex(cards, static_cast<BYTE>(t.counts[0] - w), counts, false);
            CServerLogic::OutIndexArray groups;
            // Filled by the search with its number of steps. Unlike the times, it does not depend
            // on the speed of the machine.
            uint32_t nodes = 0;
            const auto start = std::chrono::steady_clock::now();
            if (fast) {
                logic.AnalyseCardIndex(counts, w, INDEX_BIG_JOKER, groups, &nodes);
            } else {
                logic.AnalyseCardIndexPlain(counts, w, INDEX_BIG_JOKER, groups, &nodes);
            }
            const auto stop = std::chrono::steady_clock::now();
            steps.push_back(nodes);
            times.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
        }
    }
    // Steps and times are sorted separately, so their 99th percentiles need not belong to the same
    // hand.
    std::sort(steps.begin(), steps.end());
    state.counters["steps_median"] = steps[steps.size() / 2];
    state.counters["steps_p99"] = steps[steps.size() * 99 / 100];
    state.counters["steps_max"] = steps.back();
    Report(state, times);
}

// The strong robot's play on 20-card hands holding four wild cards: the lead,
// and the answer to the other chairs' least leads. Each decision timed alone.
void StrongDecision(benchmark::State& state) {
    // Each of the 150 tables gives one lead and up to two answers, so there are at most 450
    // decisions.
    const std::vector<Table> tables = MakeTables(20, 4, 4, 150);
    std::vector<tagRobotView> views;
    for (const Table& t : tables) {
        CServerLogic logic;
        logic.SetLaiZi(t.wildCard);
        tagRobotView view;
        view.cbLaiZiCard = t.wildCard;
        view.wMeChair = 0;
        view.wLandUser = t.land;
        view.cbHandCount = t.counts[0];
        std::copy(t.hands[0], t.hands[0] + t.counts[0], view.cbHandCard);
        // The robot's view receives the card counts of all chairs but the cards of its own hand
        // only.
        for (int c = 0; c < 3; ++c) view.cbCardCount[c] = t.counts[c];
        views.push_back(view);
        for (int c = 1; c < 3; ++c) {
            tagOutCardResult lead{};
            // The other chair's lead comes from the plain card rules, outside the timed part.
            // Without a lead there is no answer to measure.
            if (!logic.SearchOutCard(t.hands[c], t.counts[c], nullptr, &lead)) continue;
            // Copied from the lead view, which itself keeps an empty table.
            tagRobotView answer = view;
            answer.cbTurnCount = lead.cbCardCount;
            answer.cbTurnType = lead.cbCardType;
            std::copy(lead.cbResultCard, lead.cbResultCard + lead.cbCardCount, answer.cbTurnCard);
            answer.wTurnUser = static_cast<uint16_t>(c);
            views.push_back(answer);
        }
    }
    CStrongRobot robot;
    std::vector<double> samples;
    double fPlayouts = 0;
    for (auto _ : state) {
        samples.clear();
        // Reset together with the samples, so the mean below divides the playouts of one pass by
        // the decisions of that same pass.
        fPlayouts = 0;
        for (const tagRobotView& view : views) {
            CMD_C_OutCard out{};
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(robot.DecidePlay(view, out));
            const auto stop = std::chrono::steady_clock::now();
            samples.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
            // Has to be read before the next decision, since it reports on the last one.
            fPlayouts += robot.GetLastPlayouts();
        }
    }
    std::sort(samples.begin(), samples.end());
    const size_t count = samples.size();
    state.counters["decisions"] = static_cast<double>(count);
    state.counters["median_ms"] = samples[count / 2];
    state.counters["p99_ms"] = samples[std::min(count - 1, count * 99 / 100)];
    state.counters["max_ms"] = samples.back();
    state.counters["playouts_mean"] = fPlayouts / static_cast<double>(count);
}

// The strong robot's call on a dealt 17-card hand holding four wild cards.
void StrongBid(benchmark::State& state) {
    const std::vector<Table> tables = MakeTables(17, 4, 4, 100);
    CStrongRobot robot;
    std::vector<double> samples;
    for (auto _ : state) {
        samples.clear();
        for (const Table& t : tables) {
            tagRobotView view;
            view.cbLaiZiCard = t.wildCard;
            view.cbHandCount = t.counts[0];
            std::copy(t.hands[0], t.hands[0] + t.counts[0], view.cbHandCard);
            // No chair has taken the bottom cards when the call is made, so all three counts are
            // 17, although MakeTable dealt chair 1 twenty.
            for (BYTE& c : view.cbCardCount) c = 17;
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(robot.DecideCall(view, false));
            const auto stop = std::chrono::steady_clock::now();
            samples.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
        }
    }
    std::sort(samples.begin(), samples.end());
    const size_t count = samples.size();
    state.counters["median_ms"] = samples[count / 2];
    state.counters["p99_ms"] = samples[std::min(count - 1, count * 99 / 100)];
    state.counters["max_ms"] = samples.back();
}

}  // namespace

// One iteration already runs through the whole set of decisions, and the percentiles come from the
// samples inside it, so the number of iterations is fixed.
BENCHMARK(StrongDecision)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(StrongBid)->Unit(benchmark::kMillisecond)->Iterations(1);
// The arguments are the card count and the first and last wild count. The runs over 0 to 4 take
// 10000 decisions per pass, the run with four wild cards only takes 2000.
BENCHMARK(DecisionDistribution)
    ->ArgNames({"cards", "wild_from", "wild_to"})
    ->Args({17, 0, 4})
    ->Args({20, 0, 4})
    ->Args({20, 4, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// Twenty cards with four wild ones run with both searches. The tables are the same in both, so the
// step counts compare directly.
BENCHMARK(PlanSteps)
    ->ArgNames({"cards", "wild", "fast"})
    ->Args({20, 0, 1})
    ->Args({20, 4, 1})
    ->Args({20, 4, 0})
    ->Args({17, 4, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
