#pragma once
// What the service gives and takes: gold, diamonds, tickets, VIP days, timed and
// counted props. A grant list is written "3:1000,4:10" (prop id, count) in the
// catalogue tables and parsed with bounds before use.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Store/ISqlSession.h"

namespace op {

// Prop ids with a meaning of their own.
enum PropId : int {
    kPropExperience = 1,
    kPropGold = 3,
    kPropDiamond = 4,
    kPropLoveliness = 5,
    kPropVipDays = 100,
    kPropCostTicket = 260,
    kPropColorEgg = 261,
    kPropSpinTicket = 262,
    kPropBaoTicket = 264,
    kPropTimesCard2 = 295,
    kPropTimesCard4 = 296,
    kPropTimesCard8 = 297,
    kPropCardCounter = 600,
    kPropCounterWeek = 601,
    kPropStopLossMonth = 602,
};

// Largest amount of one holding; a grant that would pass it is refused.
constexpr int64_t kMaxHolding = 1'000'000'000'000'000;  // 10^15
constexpr int64_t kMaxGrantCount = 1'000'000'000;

struct Grant {
    int propId = 0;
    int64_t count = 0;
};
using GrantList = std::vector<Grant>;

// Parses "id:count,..."; false for anything malformed or out of bounds
// (ids 1..99999, counts 1..kMaxGrantCount, at most 16 entries).
bool ParseGrants(std::string_view text, GrantList& out);
std::string FormatGrants(const GrantList& grants);

// Props kept with an end time instead of a count (the count is hours).
bool IsTimedProp(int propId);

// Applies grants to the user inside the caller's transaction. False (and nothing
// changed by the failing grant) when a holding would pass kMaxHolding.
bool ApplyGrants(ISqlSession& s, int64_t userId, const GrantList& grants, int64_t now);
// Takes count of a prop (gold, diamonds, tickets or a counted prop); false when
// the user holds less.
bool TakeProp(ISqlSession& s, int64_t userId, int propId, int64_t count);
// How much of a prop the user holds (timed props: hours left, rounded down).
int64_t Holding(ISqlSession& s, int64_t userId, int propId, int64_t now);

// "金币×1000 钻石×10" for a mail or a record, from the prop names table.
std::string DescribeGrants(ISqlSession& s, const GrantList& grants);
std::string PropName(ISqlSession& s, int propId);

}  // namespace op
