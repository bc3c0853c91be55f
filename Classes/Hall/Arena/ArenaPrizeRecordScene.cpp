/*
 * Shows a match's ranking beside the player's own past prizes. createLayer starts the show, and
 * the data is requested once it has finished. The answer does not arrive here directly:
 * ArenaEntranceLayer receives it, finds this window by its name and calls
 * doRefreshRankingListData.
 */
#include "Hall/Arena/ArenaPrizeRecordScene.h"

#include "Engine/ListView.h"
#include "Engine/Text.h"
#include "Global/JUtility.h"
#include "Hall/Arena/ArenaEntranceLayer.h"
#include "Hall/Arena/ArenaRankingItem.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallWindow/HallWindows.h"
#include "Hall/HallWindow/IHallWindowHost.h"

std::shared_ptr<ArenaPrizeRecordScene> ArenaPrizeRecordScene::createLayer(const int nMatchID) {
    auto scene = std::make_shared<ArenaPrizeRecordScene>();
    // Set before the show starts, because onShowFinished sends this id.
    scene->m_nMatchID = nMatchID;
    scene->doShowCurrentLayerAction();
    return scene;
}

ArenaPrizeRecordScene::ArenaPrizeRecordScene() {
    setName(kArenaPrizeRecordName);
    setDim(kCoverAlpha);
    m_pRoot = loadLayout(kLayout);
    m_pRecordList = m_pRoot->findDeep<engine::ListView>("RecordListView");
    m_pMyList = m_pRoot->findDeep<engine::ListView>("MyRecordListView");
    if (engine::Node* const mine = m_pRoot->findDeep("MyRecordPanel"))
        ShowPicture(
            mine->findDeep("sprCircleHead"),
            JUtility::getCircleAvatarTexture(HallDataManager::getInstance()->getUserAvatar()), 100);
    bindClick(m_pRoot, "btnClose", [this] { doHideCurrentLayerAction(); });
}

// Without a host no request goes out and the lists stay unfilled. The 0 before the match id is the
// running flag that brings the answer back to this window.
void ArenaPrizeRecordScene::onShowFinished() {
    if (host() != nullptr)
        host()->sendGetRankingListMsg(ArenaEntranceLayer::kListType, 1, 0, 0, m_nMatchID);
}

void ArenaPrizeRecordScene::doRefreshRankingListData(const int nMyRank, const int /*nMyNumber*/,
                                                     const std::vector<RankItemInfo>& entries,
                                                     const std::vector<ArenaPrizeRecord>& records) {
    if (engine::Node* const mine = m_pRoot->findDeep("MyRecordPanel"))
        if (auto* const rank = mine->findDeep<engine::Text>("txtRankNum"))
            rank->setText(ArenaEntranceLayer::RankText(nMyRank));
    ArenaEntranceLayer::FillRanking(m_pRecordList, entries);
    // The ranking is already filled here, so a layout without the second list still shows the
    // first.
    if (m_pMyList == nullptr) return;
    // Unlike FillRanking, an empty set of records leaves this list blank, with no text in it.
    m_pMyList->removeAllItems();
    for (const ArenaPrizeRecord& record : records)
        if (!m_pMyList->pushBack(ArenaPrizeRecordItem::createLayout(record))) break;
}
