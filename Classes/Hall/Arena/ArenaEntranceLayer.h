#pragma once
// The arena entrance: the running ranking of one match with the player's own
// place, the join button, the prize records and the explanation. It slides
// in from the left; once there it asks for the ranking ("get_rank_list",
// running 1) and notes the time in the hall data, so that the hall can ask
// again when it comes back to it later. Touches inside the dialog (1280 x
// 680) are taken; the hall's strip above stays usable.

#include <memory>
#include <vector>

#include "Hall/HallWindow/HallWindow.h"
#include "Hall/Web/WebRecords.h"

namespace engine {
class ListView;
}

class ArenaEntranceLayer : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/ArenaEntranceLayer.json";
    static constexpr engine::Size kDialogSize{1280, 680};
    static constexpr float kSlideSeconds = 0.25f;
    static constexpr int kRankType = 21;
    static constexpr int kListType = 9;
    static constexpr engine::Vec2 kExplainAt{748, 130};
    static constexpr const char* kNotRanked = "未入榜";
    static constexpr const char* kNoData = "暂时无排行数据";

    // Null when the layout cannot be built.
    static std::shared_ptr<ArenaEntranceLayer> createLayer(int nMatchID);
    ArenaEntranceLayer();
    const char* kind() const override { return "ArenaEntranceLayer"; }

    bool onHallAnswer(const WebAnswer& answer) override;

    void doRefreshRankingListData(int nMyRank, int nMyNumber,
                                  const std::vector<RankItemInfo>& entries, int nRunning,
                                  const std::vector<ArenaPrizeRecord>& records);
    void openExplain();
    void closeExplain();
    void openPrizeRecord();

    int matchID() const { return m_nMatchID; }
    engine::Node* root() const { return m_pRoot; }
    engine::ListView* rankingList() const { return m_pRankingList; }
    bool isExplainOpen() const;

    // A ranking list's rows from entries, or the centred no-data text.
    static void FillRanking(engine::ListView* list, const std::vector<RankItemInfo>& entries);
    static std::string RankText(int nRank);

private:
    bool build(int nMatchID);
    void slideIn();

    int m_nMatchID = -1;
    engine::Node* m_pRoot = nullptr;
    engine::ListView* m_pRankingList = nullptr;
    engine::NodePtr m_explain;  // kept while closed
};
