#pragma once
// The arena's prize records: the ranking of the match once more, and the
// player's own past prizes with their state. Opened over the entrance; it
// asks for its data ("get_rank_list", running 0) when it has slid in.

#include <memory>
#include <vector>

#include "Hall/HallWindow/HallWindow.h"
#include "Hall/Web/WebRecords.h"

namespace engine {
class ListView;
}

class ArenaPrizeRecordScene : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/ArenaPrizeRecordScene.json";

    static std::shared_ptr<ArenaPrizeRecordScene> createLayer(int nMatchID);
    ArenaPrizeRecordScene();
    const char* kind() const override { return "ArenaPrizeRecordScene"; }

    void doRefreshRankingListData(int nMyRank, int nMyNumber,
                                  const std::vector<RankItemInfo>& entries,
                                  const std::vector<ArenaPrizeRecord>& records);

    engine::Node* root() const { return m_pRoot; }
    engine::ListView* recordList() const { return m_pRecordList; }
    engine::ListView* myRecordList() const { return m_pMyList; }

protected:
    void onShowFinished() override;

private:
    int m_nMatchID = -1;
    engine::Node* m_pRoot = nullptr;
    engine::ListView* m_pRecordList = nullptr;
    engine::ListView* m_pMyList = nullptr;
};
