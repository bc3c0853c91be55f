/*
 * Shows the ranking of one match and lets the player join it. createLayer builds the node tree and
 * starts the slide; the ranking is asked for through the host only when the slide has ended, so
 * the host has to be set by then. The answer enters at onHallAnswer and goes on to
 * doRefreshRankingListData, where the running flag decides whether this layer or the prize record
 * window opened over it is filled. The explanation panel is taken out of the tree while closed and
 * kept alive by m_explain alone.
 */
#include "Hall/Arena/ArenaEntranceLayer.h"

#include <cstdlib>

#include "Base/Clock.h"
#include "Engine/Actions.h"
#include "Engine/ColorLayer.h"
#include "Engine/Label.h"
#include "Engine/ListView.h"
#include "Engine/Sprite.h"
#include "Engine/Text.h"
#include "Global/JUtility.h"
#include "Global/NoTouchLayerColor.h"
#include "Global/SceneTags.h"
#include "Hall/Arena/ArenaPrizeRecordScene.h"
#include "Hall/Arena/ArenaRankingItem.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/HallWindow/HallWindows.h"
#include "Hall/HallWindow/IHallWindowHost.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

namespace {

// On m_explain this tag marks the closing slide only. The opening move runs untagged, so
// closeExplain can tell the two apart.
constexpr int kSlideTag = 7400;
constexpr float kNoDataFontSize = 30;

}  // namespace

std::shared_ptr<ArenaEntranceLayer> ArenaEntranceLayer::createLayer(const int nMatchID) {
    auto layer = std::make_shared<ArenaEntranceLayer>();
    if (!layer->build(nMatchID)) return nullptr;
    layer->slideIn();
    return layer;
}

ArenaEntranceLayer::ArenaEntranceLayer() {
    setName(kArenaEntranceName);
}

// Rank 0 stands for a player without a place and gives kNotRanked; rank 5 gives "5".
// ArenaPrizeRecordScene uses the same text.
std::string ArenaEntranceLayer::RankText(const int nRank) {
    return nRank == 0 ? kNotRanked : std::to_string(nRank);
}

bool ArenaEntranceLayer::build(const int nMatchID) {
    m_nMatchID = nMatchID;
    setSize(kDialogSize);
    setDim(kCoverAlpha);
    // The dim is cut to the dialog's 1280 x 680, so the strip above is not darkened.
    dim()->setSize(kDialogSize);
    m_pRoot = loadLayout(kLayout);
    // The ranking list is the one node the layer insists on. Without it build fails, createLayer
    // returns null and no slide is started.
    if (m_pRoot == nullptr || m_pRoot->findDeep("rankingListView") == nullptr) return false;
    // Only touches inside the dialog are taken.
    setBlocksTouches(false);
    addTouchListener(engine::TouchListener::make(
        [this](const engine::Touch& touch) {
            return isVisibleInTree() && containsWorldPoint(touch.location);
        },
        {}, {}, true));

    HallDataManager& store = *HallDataManager::getInstance();
    engine::Node* const root = m_pRoot;
    m_pRankingList = root->findDeep<engine::ListView>("rankingListView");
    if (auto* const type = root->findDeep<engine::Sprite>("sprMyRankType"))
        type->setPicture("res/Hall/rank/rankIcon21.png");
    ShowPicture(root->findDeep("sprMyAvatar"), store.getUserAvatar(), 90);
    ShowPicture(root->findDeep("sprMyGender"),
                JUtility::getGenderTexture(store.getMyHallInfo().nGender), 0);
    SetText(root, "txtMyName", g_pszUserNickName);
    if (engine::Node* const info = root->findDeep("RankInfoPanel"))
        ShowPicture(info->findDeep("sprCircleHead"),
                    JUtility::getCircleAvatarTexture(store.getUserAvatar()), 110);
    // The host is looked up at the click, not here: build runs before createLayer hands the layer
    // out, so no caller can have set it yet.
    bindClick(root, "btnGoPlay", [this] {
        if (host() != nullptr) host()->sendJoinMatchRequest(m_nMatchID);
    });
    bindClick(root, "btnPrizeRecord", [this] { openPrizeRecord(); });
    bindClick(root, "btnExplainOpen", [this] { openExplain(); });
    if (engine::Node* const explain = root->findDeep("ExplainPanel")) {
        // The shared reference must be taken before removeFromParent, because from then on it is
        // what keeps the panel alive.
        m_explain = explain->shared();
        bindClick(explain, "btnExplainClose", [this] { closeExplain(); });
        explain->setVisible(false);
        explain->removeFromParent(false);
    }
    return true;
}

// Starts one dialog width to the left, at x = -1280, and moves to 0 in a quarter of a second.
void ArenaEntranceLayer::slideIn() {
    content()->setPosition(-kDialogSize.width, 0);
    content()->runAction(
        engine::act::sequence(
            {engine::act::moveTo(kSlideSeconds, {0, 0}), engine::act::call([this] {
                 // The time is noted even when there is no host and so no request goes out.
                 HallDataManager::getInstance()->setLastArenaRankTime(base::Clock::UnixTime());
                 // The fourth argument is the running flag, 1 here. ArenaPrizeRecordScene sends 0
                 // in its place.
                 if (host() != nullptr)
                     host()->sendGetRankingListMsg(kListType, 1, 0, 1, m_nMatchID);
             })}),
        kSlideTag);
}

// A panel that is sliding out still counts as open, since it leaves the tree only at the end of
// the slide. openExplain therefore does nothing until then.
bool ArenaEntranceLayer::isExplainOpen() const {
    return m_explain != nullptr && m_explain->parent() != nullptr && m_explain->isVisible();
}

void ArenaEntranceLayer::openExplain() {
    if (!m_explain || isExplainOpen()) return;
    // The cover is fully transparent and lies at 100, just below the panel at 101. It holds
    // touches back from the dialog, and a touch outside the panel closes the explanation.
    auto cover = NoTouchLayerColor::create({0, 0, 0}, 0);
    cover->setBlockedTouchHandler([this](const engine::Touch& touch) {
        if (m_explain && !m_explain->containsWorldPoint(touch.location)) closeExplain();
    });
    m_pRoot->addChild(cover, 100, kTagModalCover);
    m_explain->stopAllActions();
    m_explain->setVisible(true);
    // Placed at the dialog's right edge, x = 1280, before it joins the tree, so that the move to x
    // = 748 begins out of view.
    m_explain->setPosition(kDialogSize.width, kExplainAt.y);
    m_pRoot->addChild(m_explain, 101);
    m_explain->runAction(engine::act::moveTo(kSlideSeconds, kExplainAt));
}

void ArenaEntranceLayer::closeExplain() {
    // A second call during the closing slide finds the tagged action and returns, so the slide is
    // not started twice.
    if (!isExplainOpen() || m_explain->actionByTag(kSlideTag) != nullptr) return;
    m_explain->runAction(engine::act::sequence(
                             {engine::act::moveTo(kSlideSeconds, {kDialogSize.width, kExplainAt.y}),
                              engine::act::call([this] {
                                  m_explain->stopAllActions();
                                  m_explain->setVisible(false);
                                  m_explain->removeFromParent(false);
                                  // The cover goes last, so the dialog stays blocked for the whole
                                  // closing slide.
                                  m_pRoot->removeChildByTag(kTagModalCover);
                              })}),
                         kSlideTag);
}

void ArenaEntranceLayer::openPrizeRecord() {
    // The window is found by its name, which keeps a second click from stacking another one.
    if (childByName(kArenaPrizeRecordName) != nullptr) return;
    auto records = ArenaPrizeRecordScene::createLayer(m_nMatchID);
    // The window has already begun to show. It needs the host before that ends, because
    // onShowFinished sends its request through it.
    records->setHost(host());
    addChild(records, kCoverZOrder - 1);
}

// Returns true when the answer was meant for the ranking, even if it failed; a failure shows the
// service's text and leaves the rows as they were.
bool ArenaEntranceLayer::onHallAnswer(const WebAnswer& answer) {
    if (answer.action() != "get_rank_list") return false;
    if (!answer.succeeded()) {
        showErrorInfo(answer.info(), kErrorAt);
        return true;
    }
    const RankListAnswer list = WebAnswers::readRankList(answer);
    // atoi turns an empty or non-numeric flag into 0, which sends the data to the prize record
    // window.
    doRefreshRankingListData(list.nMyRank, list.nMyNumber, list.entries,
                             std::atoi(list.strRunning.c_str()), list.history);
    return true;
}

// Shared with ArenaPrizeRecordScene. The old rows go first, so a repeated refresh does not append
// to them, and a null list is ignored.
void ArenaEntranceLayer::FillRanking(engine::ListView* const list,
                                     const std::vector<RankItemInfo>& entries) {
    if (list == nullptr) return;
    list->removeAllItems();
    if (entries.empty()) {
        auto none = engine::Label::create(kNoData, kNoDataFontSize);
        none->setName("NoListDataTips");
        none->setColor({150, 100, 50});
        // A row as tall as the list, the text in its middle.
        auto row = engine::Node::create();
        row->setSize(list->size());
        none->setPosition(list->size().width / 2, list->size().height / 2);
        row->addChild(none);
        list->pushBack(row);
        return;
    }
    // Filling stops at the first row the list refuses.
    for (const RankItemInfo& entry : entries)
        if (!list->pushBack(ArenaRankingItem::createLayout(kRankType, entry))) break;
}

void ArenaEntranceLayer::doRefreshRankingListData(const int nMyRank, const int nMyNumber,
                                                  const std::vector<RankItemInfo>& entries,
                                                  const int nRunning,
                                                  const std::vector<ArenaPrizeRecord>& records) {
    // Running 0 is the prize record window's data. If the player has closed that window meanwhile
    // the data is dropped, and this layer's own ranking is left untouched.
    if (nRunning == 0) {
        if (auto* const open =
                dynamic_cast<ArenaPrizeRecordScene*>(childByName(kArenaPrizeRecordName)))
            open->doRefreshRankingListData(nMyRank, nMyNumber, entries, records);
        return;
    }
    const std::string rank = RankText(nMyRank);
    if (engine::Node* const info = m_pRoot->findDeep("RankInfoPanel"))
        SetText(info, "txtRankNum", rank);
    SetText(m_pRoot, "txtMyRanking", rank);
    SetText(m_pRoot, "txtMyRankNum", std::to_string(nMyNumber));
    FillRanking(m_pRankingList, entries);
}
