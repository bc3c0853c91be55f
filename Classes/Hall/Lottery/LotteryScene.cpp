/*
 * Runs the lottery window from the choice of a spin count to the display of the winnings.
 * clickStart sends a draw or offers a payment, onHallAnswer routes the replies, onDraw books the
 * result and turns the wheel, and showPrizeTexts ends the draw. A waiting cover stands until the
 * answer comes, then a touch block until the last text is gone; clickStart refuses while either is
 * present. m_lastPrizes and the won totals carry the result across the turn of the wheel. A guide
 * step kept in the settings decides whether a hint is laid over the window.
 */
#include "Hall/Lottery/LotteryScene.h"

#include <algorithm>
#include <cmath>

#include "Base/SettingsStore.h"
#include "Engine/Actions.h"
#include "Engine/Button.h"
#include "Engine/CheckBox.h"
#include "Engine/Label.h"
#include "Engine/LayoutLoader.h"
#include "Engine/ListView.h"
#include "Engine/Text.h"
#include "Global/NoTouchLayer.h"
#include "Global/SoundMgr.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/HallWindow/IHallWindowHost.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

namespace {

constexpr const char* kGuideLayout = "layout/LotteryGuide.json";
constexpr const char* kGuideName = "LotteryGuide";
constexpr int kPrizeTextTag = 7300;
constexpr int kTurnActionTag = 7301;
constexpr engine::Color3 kPrizeColors[] = {{255, 230, 60}, {255, 120, 80}, {120, 230, 255}};
constexpr engine::Color3 kRowColor{120, 60, 20};
constexpr float kRecordFontSize = 20;
// Limits both the rows of a record list and the prizes kept from one draw; the largest draw
// offered is 100 spins.
constexpr size_t kMaxRecordRows = 200;

// The payment offered when the gold does not cover a draw of that many spins.
const char* PaymentFor(const int nCount) {
    if (nCount == 1) return "LobbyBuy-NorGold";
    if (nCount == 3 || nCount == 5) return "LobbyBuy-SendGift2";
    if (nCount == 10) return "LobbyBuy-SendGift3";
    // Reached by the counts of 50 and 100.
    return "LobbyBuy-RichBag";
}

int64_t Clamp0(const int64_t value) {
    return std::max<int64_t>(0, value);
}

}  // namespace

std::shared_ptr<LotteryScene> LotteryScene::create() {
    auto scene = std::make_shared<LotteryScene>();
    scene->doShowCurrentLayerAction();
    return scene;
}

// The wheel, the lists and the spin boxes may be absent from the layout, so their pointers are
// checked before use. The player's own list starts hidden to match m_nTab, which starts at 0.
LotteryScene::LotteryScene() {
    setDim(kCoverAlpha);
    m_pRoot = loadLayout(kLayout);
    m_pWheel = m_pRoot->findDeep("sprWheel");
    m_pWinnerList = m_pRoot->findDeep<engine::ListView>("winnerList");
    m_pMyList = m_pRoot->findDeep<engine::ListView>("myList");
    bindClick(m_pRoot, "btnClose", [this] { doHideCurrentLayerAction(); });
    bindClick(m_pRoot, "btnStart", [this] { clickStart(); });
    bindClick(m_pRoot, "btnRecharge", [this] { clickRecharge(); });
    bindClick(m_pRoot, "btnExchange", [this] {
        if (host() != nullptr) host()->doHallExchangeEvent(1);
    });
    bindClick(m_pRoot, "btnTabWinners", [this] { selectTab(0); });
    bindClick(m_pRoot, "btnTabMine", [this] { selectTab(1); });
    SetText(m_pRoot, "txtHint", "每次抽奖花费20000金币");
    SetText(m_pRoot, "txtName", g_pszUserNickName);
    ShowPicture(m_pRoot->findDeep("imgHead"), HallDataManager::getInstance()->getUserAvatar(), 75);
    if (m_pMyList != nullptr) m_pMyList->setVisible(false);
    // The boxes must be collected before chooseCount runs, or the box for one spin would not be
    // marked as selected.
    bindSpinCounts();
    chooseCount(1);
}

void LotteryScene::bindSpinCounts() {
    for (const int count : kSpinCounts) {
        auto* const box = m_pRoot->findDeep<engine::CheckBox>("chkNum" + std::to_string(count));
        if (box == nullptr) continue;
        box->setTouchEnabled(true);
        box->setEventHandler([this](engine::Widget& widget, engine::WidgetEvent) {
            playClick();
            // The count is the box's name from its seventh character on.
            const std::string& name = widget.name();
            // "chkNum50" gives 50. A name with nothing after the prefix gives 1, and a suffix that
            // is no number gives 0, which chooseCount turns into 1.
            chooseCount(name.size() > 6 ? std::atoi(name.c_str() + 6) : 1);
        });
        m_boxes.push_back(box);
    }
}

void LotteryScene::onShowFinished() {
    showWaitingCover("get_spin_record");
    if (host() == nullptr) return;
    // Two requests go out, but the cover belongs to the record list: the treasure answer refreshes
    // the counts and leaves the cover up.
    host()->sendGetTreasureMsg();
    host()->sendGetLotteryInfoMsg(false);
}

// The angle modulo 360 is minus 30 degrees per step past sector 1, with whole turns added. Sector
// 1 gives 2160, sector 4 gives 2070 and sector 8 gives 2160 - 210 + 360 = 2310. The larger base
// from sector 8 on keeps the far sectors from getting a much shorter turn: the results lie between
// 1980 and 2310.
float LotteryScene::EndAngle(const int nSector) {
    const int step = nSector - 1;
    const float base = step > 6 ? 2160.0f : 1800.0f;
    return base - static_cast<float>(step) * kSectorDegrees + 360;
}

// The step shrinks as the count grows, so a large draw does not drag on: the last text starts
// after 0.8 seconds for 3 spins, 1.8 for 10 and 4.95 for 100.
float LotteryScene::PrizeStep(const int nCount) {
    switch (nCount) {
        case 3:
            return 0.4f;
        case 5:
            return 0.3f;
        case 10:
            return 0.2f;
        case 50:
            return 0.1f;
        case 100:
            return 0.05f;
        default:
            return 0;
    }
}

int64_t LotteryScene::drawCost() const {
    const int64_t tickets = Clamp0(HallDataManager::getInstance()->getMyTreasure().lSpinTicket);
    // Ten spins with 4 tickets cost 6 * 20000 = 120000 gold. With 10 tickets or more they cost
    // nothing, and a negative ticket count is treated as 0.
    return tickets < m_nSpinCount ? (m_nSpinCount - tickets) * kSpinPrice : 0;
}

// Makes the check boxes act as one group: every box is set again from the chosen count, so exactly
// the matching one stays selected. A count outside kSpinCounts becomes 1.
void LotteryScene::chooseCount(const int nCount) {
    const bool known =
        std::find(std::begin(kSpinCounts), std::end(kSpinCounts), nCount) != std::end(kSpinCounts);
    m_nSpinCount = known ? nCount : 1;
    for (engine::CheckBox* const box : m_boxes)
        box->setSelected(box->name() == "chkNum" + std::to_string(m_nSpinCount));
    refreshCounts();
}

// Redraws every count from the hall's store, apart from the undelivered tickets, which this window
// keeps itself. Call it after changing any of these values.
void LotteryScene::refreshCounts() {
    HallDataManager& store = *HallDataManager::getInstance();
    const TreasureInfo& treasure = store.getMyTreasure();
    SetText(m_pRoot, "txtGold", std::to_string(Clamp0(treasure.lGold)));
    SetText(m_pRoot, "txtRewardTicket", CountText(store.getPropCountById(kPropRewardTicket), 9999));
    SetText(m_pRoot, "txtSpinTicket",
            Format("剩余抽奖券数量:%lld", static_cast<long long>(Clamp0(treasure.lSpinTicket))));
    SetText(m_pRoot, "txtCost",
            Format("本次抽奖消耗:%lld金币", static_cast<long long>(drawCost())));
    SetText(m_pRoot, "txtUndelivered", Format("未发放的宝券数量:%d", m_nUndelivered));
}

void LotteryScene::clickStart() {
    if (host() == nullptr || hasWaitingCover() || isTurning()) return;
    const int64_t cost = drawCost();
    // Gold equal to the cost is enough. This is a check against the hall's own figures; what was
    // really paid comes with the answer and is booked in onDraw.
    if (HallDataManager::getInstance()->getMyTreasure().lGold >= cost) {
        // The cover goes up before the request is sent, so it already blocks a second start and is
        // there for onHallAnswer to remove.
        showWaitingCover("run_spin");
        host()->sendUserLotteryDrawMsg(m_nSpinCount);
    } else {
        host()->doBuyPropByMoneyEvent("LobbyBuy", PaymentFor(m_nSpinCount), 0);
    }
}

void LotteryScene::clickRecharge() {
    if (host() == nullptr) return;
    const bool vip = HallDataManager::getInstance()->getVipState();
    host()->doBuyPropByMoneyEvent("LobbyBuy", vip ? "LobbyBuy-NorGold" : "LobbyBuy-VipGold", 0);
}

void LotteryScene::selectTab(const int nTab) {
    m_nTab = nTab == 1 ? 1 : 0;
    if (m_pWinnerList != nullptr) m_pWinnerList->setVisible(m_nTab == 0);
    if (m_pMyList != nullptr) m_pMyList->setVisible(m_nTab == 1);
    const bool loaded = m_nTab == 0 ? m_bWinnersLoaded : m_bMineLoaded;
    // The loaded flags are set in onRecords, after a successful answer, so choosing the tab again
    // after a failure asks again. While another request is waiting, the tab still switches but
    // nothing is sent.
    if (loaded || host() == nullptr || hasWaitingCover()) return;
    showWaitingCover(m_nTab == 1 ? "get_my_spin_record" : "get_spin_record");
    host()->sendGetLotteryInfoMsg(m_nTab == 1);
}

bool LotteryScene::isTurning() const {
    // The touch block itself is the state, so this stays true after the wheel has stopped, until
    // the last prize text has finished.
    return childByTag(kTouchBlockTag) != nullptr;
}

// Returns true when the answer's action is one this window handles, even if the service refused
// it, and false for any other action.
bool LotteryScene::onHallAnswer(const WebAnswer& answer) {
    const std::string& action = answer.action();
    if (action == "get_treasure_info") {
        refreshCounts();
        return true;
    }
    if (action != "get_spin_record" && action != "get_my_spin_record" && action != "run_spin")
        return false;
    // Comes before the success check, so that a refusal also frees the window for another try.
    removeWaitingCover();
    if (!answer.succeeded()) {
        showErrorInfo(answer.info(), kErrorAt);
        return true;
    }
    if (action == "run_spin") {
        onDraw(answer);
    } else {
        onRecords(answer, action == "get_my_spin_record");
    }
    return true;
}

// Replaces the whole list with the answer's records in their order. The grand prize and the
// undelivered count are taken from the winners' answer alone.
void LotteryScene::onRecords(const WebAnswer& answer, const bool bMine) {
    const SpinRecordAnswer records = WebAnswers::readSpinRecord(answer);
    engine::ListView* const list = bMine ? m_pMyList : m_pWinnerList;
    if (list != nullptr) {
        list->removeAllItems();
        for (const SpinRecord& record : records.records)
            addRecordRow(list, record.strNickName, record.strPrize, false);
    }
    if (bMine) {
        m_bMineLoaded = true;
        return;
    }
    m_bWinnersLoaded = true;
    if (!records.grandPrix.empty()) {
        SetText(m_pRoot, "txtGrandName", records.grandPrix.front().strNickName);
        SetText(m_pRoot, "txtGrandPrize", records.grandPrix.front().strPrize);
    }
    // The service's figure replaces the local one, including what onDraw has added since the last
    // load.
    m_nUndelivered = records.nUndelivered;
    refreshCounts();
    if (base::SettingsStore::Shared().GetInt(kGuideKey, 0) == 5) showGuide(5);
}

void LotteryScene::addRecordRow(engine::ListView* const list, const std::string& name,
                                const std::string& prize, const bool bAtTop) {
    if (list == nullptr) return;
    // The bottom row makes room before the new one goes in, so a list does not grow past 200 rows.
    if (list->itemCount() >= kMaxRecordRows) list->removeItem(list->itemCount() - 1);
    auto row = engine::Node::create();
    row->setSize(kRecordRowSize);
    auto who = engine::Label::create(name, kRecordFontSize);
    who->setPosition(65, kRecordRowSize.height / 2);
    who->setColor(kRowColor);
    auto what = engine::Label::create(prize, kRecordFontSize);
    what->setPosition(200, kRecordRowSize.height / 2);
    what->setColor(kRowColor);
    row->addChild(who);
    row->addChild(what);
    if (bAtTop) {
        list->insert(row, 0);
    } else {
        list->pushBack(row);
    }
}

void LotteryScene::onDraw(const WebAnswer& answer) {
    const SpinDrawAnswer draw = WebAnswers::readSpinDraw(answer);
    // Kept in a member because showPrizeTexts needs the prizes after the wheel has turned, when
    // this answer is gone.
    m_lastPrizes = draw.prizes;
    if (m_lastPrizes.size() > kMaxRecordRows) m_lastPrizes.resize(kMaxRecordRows);
    HallDataManager& store = *HallDataManager::getInstance();
    TreasureInfo& treasure = store.getMyTreasure();
    // The spin tickets the service took.
    treasure.lSpinTicket = Clamp0(treasure.lSpinTicket - draw.nTicketsUsed);
    SetHallText(g_pszUserSpinTicket, std::to_string(treasure.lSpinTicket).c_str());
    // The totals start again for each draw. A prize with another id adds to none of them and
    // appears only as a text and a record row.
    m_lGoldWon = m_lVouchersWon = m_lTicketsWon = 0;
    for (const SpinPrize& prize : m_lastPrizes) {
        if (prize.nPropID == kPropGold) m_lGoldWon += prize.nCount;
        if (prize.nPropID == kPropVoucher) m_lVouchersWon += prize.nCount;
        if (prize.nPropID == kPropRewardTicket) m_lTicketsWon += prize.nCount;
    }
    // The sum is made and capped in 64 bits before it is narrowed to int.
    m_nUndelivered = static_cast<int>(
        std::min<int64_t>(m_nUndelivered + m_lTicketsWon, WebLimits::kMaxPropCount));
    // The net change: 50000 won for a price of 120000 gives -70000, so 200000 gold becomes 130000.
    // It is booked and shown before the wheel turns, and showPrizeTexts later uses it to decide
    // whether the host must update.
    m_lGoldChange = m_lGoldWon - draw.lPrice;
    treasure.lGold = Clamp0(treasure.lGold + m_lGoldChange);
    SetHallText(g_pszUserGold, std::to_string(treasure.lGold).c_str());
    // Decided now and kept until the texts are shown. All four conditions must hold: guide step 6,
    // the login flag's guide bit clear, a nonzero nGuide in the answer and at least one voucher
    // won.
    m_bGuideAfterDraw = base::SettingsStore::Shared().GetInt(kGuideKey, 0) == 6 &&
                        (store.getMyAccountInfo().nLoginFlag & kGuideFlagBit) == 0 &&
                        draw.nGuide != 0 && m_lVouchersWon > 0;
    refreshCounts();

    auto block = NoTouchLayer::create();
    // From here on, each path must reach showPrizeTexts, which sees to the removal of this block.
    // If it stayed, clickStart would refuse every further draw.
    addChild(block, kCoverZOrder, kTouchBlockTag);
    // Without a wheel or a prize there is nothing to turn to, but the vouchers, the host's update
    // and the block's removal still have to be dealt with.
    if (m_pWheel == nullptr || m_lastPrizes.empty()) {
        showPrizeTexts();
        return;
    }
    // Only the first prize decides where the wheel stops. An id outside 1 to 12 is moved to the
    // nearer end, so 0 becomes 1 and 15 becomes 12.
    const int sector = std::clamp(m_lastPrizes.front().nID, 1, kSectors);
    SoundMgr::getInstance()->doPlayEffect(kTurnSound);
    m_pWheel->stopActionByTag(kTurnActionTag);
    // Drops the whole turns of the last draw without changing how the wheel looks: 2310 becomes
    // 150. Otherwise the next target, say 2160, would lie behind the wheel's present angle.
    m_pWheel->setRotation(std::fmod(m_pWheel->rotation(), 360.0f));
    m_pWheel->runAction(engine::act::sequence({engine::act::easeExpOut(engine::act::rotateTo(
                                                   kTurnSeconds, EndAngle(sector))),
                                               engine::act::call([this] { showPrizeTexts(); })}),
                        kTurnActionTag);
}

// Ends a draw, called by the wheel's action or straight from onDraw. The texts play over time,
// while the record rows, the vouchers and the host's update are handled at once.
void LotteryScene::showPrizeTexts() {
    if (!m_lastPrizes.empty()) SoundMgr::getInstance()->doPlayEffect(kWinSound);
    const float step = PrizeStep(m_nSpinCount);
    const std::string winner = g_pszUserNickName;
    HallDataManager& store = *HallDataManager::getInstance();
    for (size_t i = 0; i < m_lastPrizes.size(); ++i) {
        const SpinPrize& prize = m_lastPrizes[i];
        auto text = engine::Label::create(prize.strName, kPrizeFontSize);
        text->setColor(kPrizeColors[i % 3]);
        text->setPosition(kPrizeTextAt);
        text->setOpacity(0);
        text->setVisible(false);
        addChild(text, kCoverZOrder + 1, kPrizeTextTag);
        const bool last = i + 1 == m_lastPrizes.size();
        // Each text waits its turn while hidden: in a draw of 5 the third one starts after 2 * 0.3
        // = 0.6 seconds. It then rises and fades in together, and removes itself.
        text->runAction(engine::act::sequence({
            engine::act::delay(step * static_cast<float>(i)),
            engine::act::show(),
            engine::act::spawn({engine::act::moveBy(kPrizeRiseSeconds, {0, kPrizeRise}),
                                engine::act::fadeIn(kPrizeRiseSeconds)}),
            engine::act::call([this, last] {
                // Only the last text lifts the block. With 5 prizes from 5 spins that is 1.2
                // seconds of delay plus 0.5 of rising, 1.7 in all.
                if (last) removeChildByTag(kTouchBlockTag);
            }),
            engine::act::removeSelf(),
        }));
        // Each row goes in above the one before, so the draw's last prize ends up on top.
        // addRecordRow accepts a list missing from the layout.
        addRecordRow(m_pWinnerList, winner, prize.strName, true);
        addRecordRow(m_pMyList, winner, prize.strName, true);
    }
    // With no prizes there is no last text to lift the block, so it is done here.
    if (m_lastPrizes.empty()) removeChildByTag(kTouchBlockTag);
    // The vouchers count once the wheel has shown them.
    if (m_lVouchersWon > 0) {
        TreasureInfo& treasure = store.getMyTreasure();
        treasure.lCostTicket += m_lVouchersWon;
        SetHallText(g_pszUserCostTicket, std::to_string(treasure.lCostTicket).c_str());
    }
    if ((m_lGoldChange != 0 || m_lVouchersWon > 0) && host() != nullptr) host()->doUpdateUserGold();
    if (m_bGuideAfterDraw) showGuide(6);
    // Cleared so that the hint follows just the draw that earned it.
    m_bGuideAfterDraw = false;
}

void LotteryScene::showGuide(const int nStep) {
    // The guide is found by its name, so an earlier one is removed before another takes that name.
    if (engine::Node* const old = childByName(kGuideName)) removeChild(old);
    engine::NodePtr guide = engine::LayoutLoader::loadOrEmpty(kGuideLayout);
    guide->setName(kGuideName);
    // One level below the covers, so a waiting cover or the touch block lies over the guide.
    addChild(guide, kCoverZOrder - 1);
    // Step 6 offers two buttons, another spin or the exchange. Any other step has a single button
    // that closes the hint.
    const bool afterDraw = nStep == 6;
    SetText(guide.get(), "txtGuide",
            afterDraw ? "恭喜您获得话费券！话费券可以在兑换商城兑换手机话费哦！"
                      : "转动幸运转盘，金币、话费券、宝券大奖等你来拿！");
    if (auto* const first = guide->findDeep<engine::Button>("btnGuide1"))
        first->setTitle(afterDraw ? "再抽一次" : "知道了");
    if (engine::Node* const second = guide->findDeep("btnGuide2")) second->setVisible(afterDraw);
    bindClick(guide.get(), "btnGuide1", [this] { onGuideChoice(1); });
    bindClick(guide.get(), "btnGuide2", [this] { onGuideChoice(2); });
}

void LotteryScene::onGuideChoice(const int nChoice) {
    const int step = static_cast<int>(base::SettingsStore::Shared().GetInt(kGuideKey, 0));
    if (engine::Node* const old = childByName(kGuideName)) removeChild(old);
    // The step is saved before the choice is acted on. After 6 it becomes 7, so the condition in
    // onDraw no longer holds and the voucher hint does not come back.
    base::SettingsStore::Shared().SetInt(kGuideKey, step + 1);
    base::SettingsStore::Shared().Flush();
    // At step 5 the button has nothing more to do than close the hint and move the guide on to 6.
    if (step != 6 || host() == nullptr) return;
    if (nChoice == 1) {
        // The count is set to match the single spin sent below, because showPrizeTexts takes its
        // timing from m_nSpinCount.
        chooseCount(1);
        showWaitingCover("run_spin");
        host()->sendUserLotteryDrawMsg(1);
    } else {
        host()->doHallExchangeEvent(1);
    }
}
