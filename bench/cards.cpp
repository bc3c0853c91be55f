// Speed of the card rules on seeded random deals, classic and wild.
//
// The workload is drawn the way the game meets it: each deal gives a first
// hand whose lead and answers to every kind of turn become the turns; the
// other hands (17 or 20 cards) answer them with SearchOutCard, and those
// answers are the plays given to VerdictOutCard and GetCardType.
//
// Besides Google Benchmark's mean per call, every benchmark reports the
// distribution over the cases as counters: each case is timed on its own
// (best of three batches of four calls) and the median, 99th percentile and
// worst case of those per-call times are printed in nanoseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "Logic/CLandLogic.h"

namespace {

// Measures the card rules on prepared cases and on whole played-out hands. WeakTurns lists low
// plays of many kinds, Build turns them into turns and answers from seeded deals, and Get keeps
// the finished workloads for the search, verdict and card-type benchmarks. The two lead benchmarks
// draw their 20-card hands from LeadHands and MixedWildHands instead. Except for the whole-hand
// run, the benchmarks cycle through their cases in the timed loop and then pass the same call to
// ReportDistribution. A case carries its own wild card, which must be set on the logic before the
// call.
struct SearchCase {
    BYTE cbWild;
    BYTE cbHand[MAX_CARD_COUNT];
    BYTE cbHandCount;
    tagOutCardResult turn;
};

// A play together with the turn it was found to beat under cbWild. The wild card belongs to the
// case, since the same cards can read differently under another one.
struct VerdictCase {
    BYTE cbWild;
    tagOutCardResult play;
    tagOutCardResult turn;
};

// The two lists do not run in step: a search case without an answer adds nothing to verdict, so an
// index into one says nothing about the other.
struct Workload {
    std::vector<SearchCase> search;
    std::vector<VerdictCase> verdict;
};

// Builds plays from the lowest ranks, so that a hand can answer as many kinds of turn as possible.
// The logic used here has no wild card set, so the sets are read as natural cards.
std::vector<tagOutCardResult> WeakTurns() {
    CLandLogic plain;
    std::vector<std::vector<BYTE>> sets;
    // Gives count cards of one rank that differ in the upper four bits: for count 3 the value is
    // combined with 0x00, 0x10 and 0x20.
    auto rank = [](const int index, const int count) {
        std::vector<BYTE> v;
        for (int c = 0; c < count; ++c) {
            v.push_back(
                static_cast<BYTE>(CLandLogic::IndexToValue(static_cast<BYTE>(index)) | (c << 4)));
        }
        return v;
    };
    auto join = [](std::vector<BYTE> a, const std::vector<BYTE>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // One, two and three cards of the lowest rank.
    for (int n = 1; n <= 3; ++n) sets.push_back(rank(0, n));
    // Three of a kind with a single and with a pair, then four of a kind with two singles and with
    // two pairs. The extra cards use the next ranks up, so they do not add to the main group.
    sets.push_back(join(rank(0, 3), rank(1, 1)));
    sets.push_back(join(rank(0, 3), rank(1, 2)));
    sets.push_back(join(join(rank(0, 4), rank(1, 1)), rank(2, 1)));
    sets.push_back(join(join(rank(0, 4), rank(1, 2)), rank(2, 2)));
    for (int unit = 1; unit <= 3; ++unit) {
        // Shortest run for each unit: five singles, three pairs or two triples.
        const int minLen = unit == 1 ? 5 : unit == 2 ? 3 : 2;
        // A run has to fit in a hand and spans at most twelve ranks. Pairs, for example, reach 20
        // cards at length 10, while singles stop at length 12.
        for (int len = minLen; len * unit <= MAX_CARD_COUNT && len <= 12; ++len) {
            std::vector<BYTE> line;
            for (int r = 0; r < len; ++r) line = join(line, rank(r, unit));
            sets.push_back(line);
        }
    }
    // Triples in sequence, each with a wing of one card or a pair. The triples take ranks 0 to k-1
    // and the wings ranks k to 2k-1, so no wing shares a rank with a triple. With k = 2 and wing =
    // 1 that is triples of ranks 0 and 1 plus singles of ranks 2 and 3, eight cards.
    for (int wing = 1; wing <= 2; ++wing) {
        for (int k = 2; k * (3 + wing) <= MAX_CARD_COUNT; ++k) {
            std::vector<BYTE> plane;
            for (int r = 0; r < k; ++r) plane = join(plane, rank(r, 3));
            for (int r = 0; r < k; ++r) plane = join(plane, rank(k + r, wing));
            sets.push_back(plane);
        }
    }
    std::vector<tagOutCardResult> turns;
    for (const auto& s : sets) {
        CardResultArray list;
        // Sets the rules do not recognise are dropped. Where a set has several readings, the first
        // in the list becomes the turn.
        if (plain.GetCardType(s.data(), static_cast<BYTE>(s.size()), &list) != TYPE_INVALID) {
            turns.push_back(list[0]);
        }
    }
    return turns;
}

// Makes the search and verdict cases for one game kind and hand size. The generator is seeded here
// and used for nothing else, so the same arguments repeat the same workload. Changing the order or
// number of draws changes the later deals too.
Workload Build(const bool bWild, const BYTE cbHandCount, const unsigned seed, const int deals) {
    Workload work;
    std::mt19937 rng(seed);
    const std::vector<tagOutCardResult> weak = WeakTurns();
    std::vector<BYTE> deck(CLandLogic::m_cbCardData, CLandLogic::m_cbCardData + FULL_CARD_COUNT);
    for (int d = 0; d < deals; ++d) {
        std::shuffle(deck.begin(), deck.end(), rng);
        CLandLogic logic;
        // Drawn from the first NORMAL_CARD_COUNT entries of the card table; 0 stands for a classic
        // game. The draw is skipped in classic games, so the two kinds would not share deals even
        // with equal seeds.
        const BYTE cbWild = bWild ? CLandLogic::m_cbCardData[rng() % NORMAL_CARD_COUNT] : 0;
        logic.SetLaiZi(cbWild);
        // The producer holds 17 cards, the answering hand cbHandCount, from one deck.
        const BYTE* producer = deck.data();
        // Starts right after the producer's 17 cards, so the hands cannot share a card. With 20
        // cards it ends at position 37 of the deck.
        const BYTE* answerer = deck.data() + 17;
        std::vector<tagOutCardResult> turns;
        tagOutCardResult lead;
        // A null turn asks for a lead. The producer's lead becomes the first turn of the deal.
        if (logic.SearchOutCard(producer, 17, nullptr, &lead)) turns.push_back(lead);
        // What the producer plays against a weak turn is a turn in its own right. Different weak
        // turns can draw the same answer; repeats are kept.
        for (const auto& w : weak) {
            tagOutCardResult answer;
            if (logic.SearchOutCard(producer, 17, &w, &answer)) turns.push_back(answer);
        }
        // The search case is stored whether or not the hand can answer, so the timing also covers
        // searches that find nothing. Only a found answer becomes a verdict case.
        for (const auto& turn : turns) {
            // Zeroing the case leaves the unused end of a 17-card hand at 0.
            SearchCase sc{};
            sc.cbWild = cbWild;
            std::copy(answerer, answerer + cbHandCount, sc.cbHand);
            sc.cbHandCount = cbHandCount;
            sc.turn = turn;
            work.search.push_back(sc);
            tagOutCardResult answer;
            if (logic.SearchOutCard(answerer, cbHandCount, &turn, &answer)) {
                work.verdict.push_back({cbWild, answer, turn});
            }
        }
    }
    return work;
}

// The first call builds all four workloads, 2000 deals each, and later calls return references to
// them. The benchmarks call it before their timed loop, so the building is not measured. A hand
// size other than 20 selects the 17-card set.
const Workload& Get(const bool bWild, const BYTE cbHandCount) {
    static const Workload w[2][2] = {
        {Build(false, 17, 17, 2000), Build(false, 20, 20, 2000)},
        {Build(true, 17, 117, 2000), Build(true, 20, 120, 2000)},
    };
    return w[bWild ? 1 : 0][cbHandCount == 20 ? 1 : 0];
}

// Per-case cost: the best of three batches of four calls, divided by four.
template <typename Call>
void ReportDistribution(benchmark::State& state, const std::size_t nCases, Call call) {
    using Clock = std::chrono::steady_clock;
    // Runs after the timed loop, so this pass does not enter the mean that Google Benchmark
    // reports.
    std::vector<double> ns;
    ns.reserve(nCases);
    for (std::size_t i = 0; i < nCases; ++i) {
        // Starts above any real time, so the first batch replaces it. Taking the least of the
        // batches drops those that were interrupted: batches of 400, 360 and 2000 ns give 360 / 4
        // = 90 ns.
        double best = 1e18;
        for (int rep = 0; rep < 3; ++rep) {
            const auto t0 = Clock::now();
            // Four calls share one pair of clock reads, which lowers the share of the clock's own
            // cost in a short call.
            for (int k = 0; k < 4; ++k) call(i);
            const auto t1 = Clock::now();
            best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / 4);
        }
        ns.push_back(best);
    }
    // The counters below pick by position, so the times must be sorted first.
    std::sort(ns.begin(), ns.end());
    state.counters["cases"] = static_cast<double>(nCases);
    state.counters["median_ns"] = ns[ns.size() / 2];
    // With 4000 cases this is position 3960 and the median is position 2000. The index stays below
    // the size for any non-empty set, so the caller must supply at least one case.
    state.counters["p99_ns"] = ns[ns.size() * 99 / 100];
    state.counters["max_ns"] = ns.back();
}

void BM_SearchOutCard(benchmark::State& state) {
    const bool bWild = state.range(0) != 0;
    const BYTE cbHandCount = static_cast<BYTE>(state.range(1));
    const Workload& work = Get(bWild, cbHandCount);
    std::vector<CLandLogic> logic(2);
    logic[1].SetLaiZi(0);
    auto call = [&](const std::size_t i) {
        const SearchCase& c = work.search[i];
        CLandLogic& l = logic[0];
        // Set inside the timed call because neighbouring cases can come from deals with different
        // wild cards. Its cost is therefore part of the result.
        l.SetLaiZi(c.cbWild);
        tagOutCardResult result;
        // Keeps the compiler from removing a search whose result is not otherwise used.
        benchmark::DoNotOptimize(l.SearchOutCard(c.cbHand, c.cbHandCount, &c.turn, &result));
        benchmark::DoNotOptimize(result);
    };
    std::size_t i = 0;
    for (auto _ : state) {
        call(i);
        // Wraps to the first case, so the loop can run for as many iterations as the library asks,
        // whatever the number of cases.
        if (++i == work.search.size()) i = 0;
    }
    ReportDistribution(state, work.search.size(), call);
}

void BM_VerdictOutCard(benchmark::State& state) {
    const bool bWild = state.range(0) != 0;
    const Workload& work = Get(bWild, static_cast<BYTE>(state.range(1)));
    CLandLogic logic;
    // Lives outside the call and is passed to each one, so its construction is not timed.
    CardResultArray list;
    auto call = [&](const std::size_t i) {
        const VerdictCase& c = work.verdict[i];
        logic.SetLaiZi(c.cbWild);
        // The play is judged against the cards and the type of its turn. Each stored play came
        // from SearchOutCard for that very turn, so this times answers the search itself produced.
        benchmark::DoNotOptimize(logic.VerdictOutCard(c.play.cbResultCard, c.play.cbCardCount,
                                                      c.turn.cbResultCard, c.turn.cbCardCount,
                                                      c.turn.cbCardType, &list));
    };
    std::size_t i = 0;
    for (auto _ : state) {
        call(i);
        if (++i == work.verdict.size()) i = 0;
    }
    ReportDistribution(state, work.verdict.size(), call);
}

// Uses the plays of the verdict cases and ignores their turns, so it times the reading of cards
// that form a play, not of random cards.
void BM_GetCardType(benchmark::State& state) {
    const bool bWild = state.range(0) != 0;
    const Workload& work = Get(bWild, static_cast<BYTE>(state.range(1)));
    CLandLogic logic;
    CardResultArray list;
    auto call = [&](const std::size_t i) {
        const VerdictCase& c = work.verdict[i];
        logic.SetLaiZi(c.cbWild);
        benchmark::DoNotOptimize(logic.GetCardType(c.play.cbResultCard, c.play.cbCardCount, &list));
    };
    std::size_t i = 0;
    for (auto _ : state) {
        call(i);
        if (++i == work.verdict.size()) i = 0;
    }
    ReportDistribution(state, work.verdict.size(), call);
}

// 20-card hands for the listing of every legal lead: classic, or holding
// exactly four wild cards.
std::vector<SearchCase> LeadHands(const bool bFourWild, const unsigned seed, const int n) {
    std::mt19937 rng(seed);
    std::vector<SearchCase> hands;
    for (int i = 0; i < n; ++i) {
        // The turn stays zeroed, since these hands are used for leads, where no turn is passed.
        SearchCase c{};
        const BYTE cbValue = static_cast<BYTE>(1 + rng() % 13);
        std::vector<BYTE> naturals;
        std::vector<BYTE> wilds;
        // Sets the four cards of the wild rank apart, so that none of them can come in again from
        // the shuffled rest. In a classic hand wilds stays empty.
        for (const BYTE card : CLandLogic::m_cbCardData)
            ((bFourWild && (card & MASK_VALUE) == cbValue) ? wilds : naturals).push_back(card);
        std::shuffle(naturals.begin(), naturals.end(), rng);
        std::copy(wilds.begin(), wilds.end(), c.cbHand);
        // Fills the hand up to 20: sixteen natural cards after four wild ones, or twenty in a
        // classic hand.
        std::copy(naturals.begin(), naturals.begin() + (20 - wilds.size()),
                  c.cbHand + wilds.size());
        c.cbHandCount = 20;
        // Only the rank is given here; the upper four bits are 0.
        c.cbWild = bFourWild ? cbValue : 0;
        hands.push_back(c);
    }
    return hands;
}

// 20-card hands of a wild-card game: the wild rank drawn at random, so a hand
// holds as many wild cards as the deal gives it.
std::vector<SearchCase> MixedWildHands(const unsigned seed, const int n) {
    std::mt19937 rng(seed);
    std::vector<BYTE> deck(CLandLogic::m_cbCardData, CLandLogic::m_cbCardData + FULL_CARD_COUNT);
    std::vector<SearchCase> hands;
    for (int i = 0; i < n; ++i) {
        std::shuffle(deck.begin(), deck.end(), rng);
        SearchCase c{};
        std::copy(deck.begin(), deck.begin() + 20, c.cbHand);
        c.cbHandCount = 20;
        // Drawn independently of the hand, so the hand can hold from none to four cards of that
        // rank.
        c.cbWild = CLandLogic::m_cbCardData[rng() % NORMAL_CARD_COUNT];
        hands.push_back(c);
    }
    return hands;
}

void BM_SearchAllOutCardLead(benchmark::State& state) {
    const bool bWild = state.range(0) != 0;
    static const std::vector<SearchCase> hands[2] = {LeadHands(false, 5, 4000),
                                                     LeadHands(true, 6, 4000)};
    const std::vector<SearchCase>& work = hands[bWild ? 1 : 0];
    CLandLogic logic;
    std::vector<tagOutCardPlay> plays;
    // Reserved once and reused, so that growing the list does not weigh on the measured calls.
    plays.reserve(8192);
    double fPlays = 0;
    auto call = [&](const std::size_t i) {
        const SearchCase& c = work[i];
        logic.SetLaiZi(c.cbWild);
        benchmark::DoNotOptimize(
            logic.SearchAllOutCard(c.cbHand, c.cbHandCount, nullptr, 0, 0, plays));
        benchmark::DoNotOptimize(plays.data());
    };
    std::size_t i = 0;
    for (auto _ : state) {
        call(i);
        if (++i == work.size()) i = 0;
    }
    // A separate pass takes each hand exactly once. Counting in the timed loop would weight the
    // mean by however many iterations were run.
    for (std::size_t k = 0; k < work.size(); ++k) {
        call(k);
        fPlays += static_cast<double>(plays.size());
    }
    state.counters["plays_mean"] = fPlays / static_cast<double>(work.size());
    ReportDistribution(state, work.size(), call);
}

// Whole hands on the card rules alone: a seeded deal (the landlord, chair 0,
// takes the bottom cards), then each turn the least play that beats the table
// or a pass, until a hand is empty. Reported as hands per second.
void BM_RulesOnlyHands(benchmark::State& state) {
    const bool bWild = state.range(0) != 0;
    // Created once for the run, so each iteration plays a new deal. Shuffling and dealing are
    // inside the timed loop and count towards the rate.
    std::mt19937 rng(bWild ? 91 : 90);
    CLandLogic logic;
    std::vector<BYTE> deck(CLandLogic::m_cbCardData, CLandLogic::m_cbCardData + FULL_CARD_COUNT);
    int64_t nHands = 0;
    int64_t nPlays = 0;
    for (auto _ : state) {
        std::shuffle(deck.begin(), deck.end(), rng);
        logic.SetLaiZi(bWild ? CLandLogic::m_cbCardData[rng() % NORMAL_CARD_COUNT] : 0);
        BYTE hands[3][MAX_CARD_COUNT];
        // The deck is split 20, 17 and 17 at positions 20 and 37, which uses it up without
        // overlap.
        BYTE counts[3] = {20, 17, 17};
        std::copy(deck.begin(), deck.begin() + 20, hands[0]);
        std::copy(deck.begin() + 20, deck.begin() + 37, hands[1]);
        std::copy(deck.begin() + 37, deck.end(), hands[2]);
        tagOutCardResult turn{};
        // The chair that made the last play. The zeroed turn and owner 0 make chair 0 lead the
        // first round.
        int owner = 0;
        for (int chair = 0;; chair = (chair + 1) % 3) {
            // When the turn comes back to the owner, both others have passed, so the table is
            // cleared and the owner leads. If chair 0 plays and chairs 1 and 2 find nothing, chair
            // 0 arrives here again and searches with a null turn.
            if (chair == owner) turn.cbCardCount = 0;
            tagOutCardResult play;
            const bool bLead = turn.cbCardCount == 0;
            // No play found means a pass. The continue still moves on to the next chair and leaves
            // turn and owner as they were.
            if (!logic.SearchOutCard(hands[chair], counts[chair], bLead ? nullptr : &turn, &play))
                continue;
            ++nPlays;
            // RemoveCard needs the count from before the play, so the count is lowered only
            // afterwards.
            logic.RemoveCard(play.cbResultCard, play.cbCardCount, hands[chair], counts[chair]);
            counts[chair] = static_cast<BYTE>(counts[chair] - play.cbCardCount);
            if (counts[chair] == 0) break;
            turn = play;
            owner = chair;
        }
        ++nHands;
    }
    state.counters["hands_per_second"] =
        benchmark::Counter(static_cast<double>(nHands), benchmark::Counter::kIsRate);
    // The guard keeps the division defined when no hand was played.
    state.counters["plays_per_hand"] =
        static_cast<double>(nPlays) / static_cast<double>(nHands > 0 ? nHands : 1);
}

// The lead of a 20-card hand (nothing on the table).
void BM_SearchOutCardLead20(benchmark::State& state) {
    const bool bWild = state.range(0) != 0;
    // The wild set here is mixed, unlike the exactly-four set of the lead listing, so the wild
    // figures of the two benchmarks do not describe the same hands.
    static const std::vector<SearchCase> hands[2] = {LeadHands(false, 7, 4000),
                                                     MixedWildHands(8, 4000)};
    const std::vector<SearchCase>& work = hands[bWild ? 1 : 0];
    CLandLogic logic;
    auto call = [&](const std::size_t i) {
        const SearchCase& c = work[i];
        logic.SetLaiZi(c.cbWild);
        tagOutCardResult result;
        benchmark::DoNotOptimize(logic.SearchOutCard(c.cbHand, c.cbHandCount, nullptr, &result));
        benchmark::DoNotOptimize(result);
    };
    std::size_t i = 0;
    for (auto _ : state) {
        call(i);
        if (++i == work.size()) i = 0;
    }
    ReportDistribution(state, work.size(), call);
}

// Registers the four pairings of game kind and hand size. The order of the names must match the
// benchmarks, which read wild from range(0) and hand from range(1).
void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"wild", "hand"});
    for (const int wild : {0, 1}) {
        for (const int hand : {17, 20}) b->Args({wild, hand});
    }
}

}  // namespace

BENCHMARK(BM_GetCardType)->Apply(Args);
BENCHMARK(BM_VerdictOutCard)->Apply(Args);
BENCHMARK(BM_SearchOutCard)->Apply(Args);
BENCHMARK(BM_SearchAllOutCardLead)->ArgName("four_wild")->Arg(0)->Arg(1);
BENCHMARK(BM_SearchOutCardLead20)->ArgName("wild")->Arg(0)->Arg(1);
BENCHMARK(BM_RulesOnlyHands)->ArgName("wild")->Arg(0)->Arg(1);

BENCHMARK_MAIN();
