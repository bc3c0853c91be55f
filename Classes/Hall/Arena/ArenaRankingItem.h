#pragma once
// The rows of the arena's lists: one ranking entry (its rank picture or
// digits, avatar, gender, name, number and rewards) and one of the player's
// past prizes (date, prize, state).

#include <string>

#include "Engine/Node.h"
#include "Hall/Web/WebRecords.h"

class ArenaRankingItem {
public:
    static constexpr const char* kLayout = "layout/ArenaRankingItem.json";
    static constexpr engine::Size kSize{700, 90};
    // A row of a ranking list of that type (21: the arena's).
    static engine::NodePtr createLayout(int nRankType, const RankItemInfo& entry);
    // "--", or the first reward (a title for props 200 to 202, by gender)
    // and the second on a new line, each with " X<count>".
    static std::string RewardText(const RankItemInfo& entry);
};

class ArenaPrizeRecordItem {
public:
    static constexpr const char* kLayout = "layout/ArenaPrizeRecordItem.json";
    static constexpr engine::Size kSize{360, 50};
    static engine::NodePtr createLayout(const ArenaPrizeRecord& record);
};
