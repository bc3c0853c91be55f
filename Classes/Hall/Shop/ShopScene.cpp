/*
 * Runs the shop from filling the cards to showing the purchase result. The constructor wires the
 * buttons and creates three empty page views; initShop then sets the lobby, fills the views from
 * the configuration and opens the diamond tab. The buttons and cards lead to the click methods,
 * which switch the view or start a purchase. Diamond purchases pass through a confirm dialog,
 * confirmBuyCallback and the lobby, and end in buyResult; money purchases are handed straight to
 * the lobby. The tab, the current page and the dots are kept in step by selectTab, changePage and
 * initPageCount.
 */
#include "Hall/Shop/ShopScene.h"

#include <cstdio>

#include "Base/Log.h"
#include "Engine/Button.h"
#include "Engine/ImageView.h"
#include "Engine/LayoutLoader.h"
#include "Engine/PageView.h"
#include "Engine/Panel.h"
#include "Engine/Sprite.h"
#include "Engine/Text.h"
#include "Global/CoinFallingLayer.h"
#include "Global/ConfirmBuyScene.h"
#include "Global/GameConstantsData.h"
#include "Global/GamePayment.h"
#include "Global/SoundMgr.h"
#include "Hall/HallDataManager.h"
#include "Hall/Lobby/LobbyScene.h"
#include "Hall/Lobby/WaitingCover.h"
#include "Hall/Shop/BuyVipScene.h"
#include "Hall/Shop/ShopItemLayer.h"

namespace {

// Where the cards of a page sit, in list order: the row at y 380 from left to right, then the row
// at y 75. These are the positions of the cards' {0, 0} anchors.
constexpr engine::Vec2 kSlots[ShopScene::kCardsPerPage] = {{60, 380}, {470, 380}, {880, 380},
                                                           {60, 75},  {470, 75},  {880, 75}};
constexpr int kPropGold = 3;
constexpr const char* kDotName = "pageDot";

void Click() {
    SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
}

}  // namespace

std::shared_ptr<ShopScene> ShopScene::create() {
    auto shop = std::make_shared<ShopScene>();
    shop->doShowCurrentLayerAction();
    return shop;
}

ShopScene::ShopScene() {
    setName("ShopScene");
    std::string error;
    m_root = engine::LayoutLoader::loadOrEmpty(kLayout, {}, &error);
    if (!error.empty()) base::Log::Warn("shop layout: %s", error.c_str());
    content()->addChild(m_root);
    bind();
}

void ShopScene::bind() {
    // Adds the click sound to every action. A name the layout lacks is logged and skipped, so the
    // rest of the shop still works.
    const auto onClick = [this](const char* name, std::function<void(engine::Widget&)> action) {
        auto* button = m_root->findDeep<engine::Widget>(name);
        if (button == nullptr) {
            base::Log::Warn("shop layout: no %s", name);
            return;
        }
        button->setClickHandler([action = std::move(action)](engine::Widget& w) {
            Click();
            action(w);
        });
    };
    onClick("btnBack", [this](engine::Widget&) { clickBack(); });
    onClick("btnCoin", [this](engine::Widget&) { clickCoin(); });
    onClick("btnDiamond", [this](engine::Widget&) { clickDiamond(); });
    onClick("btnProp", [this](engine::Widget&) { clickProp(); });
    onClick("btnV", [this](engine::Widget&) { clickVIP(); });
    onClick("btnSpecial", [this](engine::Widget&) { clickSpecial(); });
    // The tags run against the button numbers: btnVIP1 gets 3 and btnVIP3 gets 1. The tag, not the
    // number in the name, decides what is bought, both here and in initShop.
    const int vipTags[] = {3, 2, 1};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "btnVIP" + std::to_string(i + 1);
        if (engine::Node* button = m_root->findDeep(name)) button->setTag(vipTags[i]);
        onClick(name.c_str(), [this](engine::Widget& w) { clickBuyVIP(w.tag()); });
    }
    if (engine::Node* vip = m_root->findDeep("vipPanel")) vip->setVisible(false);

    // The holder keeps the three page views, one per list, on top of each other.
    engine::Node* const holder = m_root->findDeep("PageView");
    // The holder itself takes no touches; the page views placed in it do.
    if (auto* widget = dynamic_cast<engine::Widget*>(holder)) widget->setTouchEnabled(false);
    for (int i = 0; i < 3; ++i) {
        auto view =
            engine::PageView::create(holder != nullptr ? holder->size() : engine::Size{1280, 680});
        view->setName(kLists[i]);
        view->setAnchor({0, 0});
        view->setPosition(0, 0);
        view->setTouchEnabled(true);
        view->setVisible(false);
        view->setEventHandler([this](engine::Widget&, const engine::WidgetEvent e) {
            if (e == engine::WidgetEvent::PageTurned) markDots();
        });
        // These are plain pointers; the node tree owns the views. Their index is the PAGE_ value,
        // so the order of kLists and that enum must agree.
        m_pageViews.push_back(view.get());
        if (holder != nullptr)
            holder->addChild(view);
        else
            m_root->addChild(view);
    }
}

// Needs the three page views that bind made, so it can't be called after clickBack, which empties
// the list.
void ShopScene::initShop(LobbyScene* const listener, engine::Node* const parent) {
    m_pListener = listener;
    if (parent != nullptr) {
        parent->removeChildByTag(kTag);
        parent->addChild(shared(), 0, kTag);
    }
    updateTreasuer();
    const GameConstantsData& constants = *GameConstantsData::getInstance();
    for (int i = 0; i < 3; ++i)
        fillPageView(*m_pageViews[static_cast<size_t>(i)], constants.getMap(kLists[i]));
    // The VIP cards show what their buttons buy.
    for (int i = 1; i <= 3; ++i) {
        const engine::Node* const button = m_root->findDeep("btnVIP" + std::to_string(i));
        if (button == nullptr) continue;
        // Builds the same action string as clickBuyVIP, so the card describes what its button
        // orders: btnVIP1 has tag 3 and shows "DiamondShop-Vip3". Without such a record the
        // layout's own texts stay.
        const auto item =
            constants.getDiamondShopInfoByAction("DiamondShop-Vip" + std::to_string(button->tag()));
        if (!item) continue;
        const std::string n = std::to_string(i);
        if (auto* t = m_root->findDeep<engine::Text>("txtVipName" + n)) t->setText(item->strName);
        if (auto* t = m_root->findDeep<engine::Text>("txtVipPrice" + n))
            t->setText("￥" + std::to_string(item->nPrice));
        if (auto* t = m_root->findDeep<engine::Text>("txtVipDes" + n))
            t->setText(item->strDescription);
    }
    // Comes after the filling, because changePage counts the pages of the view to set up the dots.
    selectTab(Tab::Diamond);
    changePage(PAGE_DIAMOND);
}

void ShopScene::updateTreasuer() {
    const TreasureInfo& treasure = HallDataManager::getInstance()->getMyTreasure();
    if (auto* coin = m_root->findDeep<engine::Text>("txtCoin"))
        coin->setText(std::to_string(treasure.lGold));
    if (auto* diamond = m_root->findDeep<engine::Text>("txtDiamond"))
        diamond->setText(std::to_string(treasure.lDiamond));
}

void ShopScene::fillPageView(engine::PageView& view, const std::vector<ShopPropInfo>& items) {
    view.removeAllPages();
    // Rounds up, so 13 items make (13 + 5) / 6 = 3 pages, the last with one card, and an empty
    // list makes none. Pages beyond kMaxPages are not built.
    const size_t pages = (items.size() + kCardsPerPage - 1) / kCardsPerPage;
    for (size_t p = 0; p < pages && p < engine::PageView::kMaxPages; ++p) {
        auto page = engine::Panel::create(view.size());
        page->setAnchor({0, 0});
        for (size_t slot = 0; slot < kCardsPerPage; ++slot) {
            // Item 7 lands on page 1 in slot 1, counting from 0.
            const size_t index = p * kCardsPerPage + slot;
            if (index >= items.size()) break;
            auto card = ShopItemLayer::create();
            card->setShopItemData(items[index]);
            card->setAnchor({0, 0});
            card->setPosition(kSlots[slot]);
            card->setCallbackFuncND(this, &ShopScene::clickItem);
            page->addChild(card);
        }
        view.addPage(page);
    }
}

// Gives null for an index out of range, and for every index once clickBack has emptied the list;
// callers rely on this to do nothing then.
engine::PageView* ShopScene::pageView(const int nPage) const {
    if (nPage < 0 || static_cast<size_t>(nPage) >= m_pageViews.size()) return nullptr;
    return m_pageViews[static_cast<size_t>(nPage)];
}

// ---- tabs and pages

void ShopScene::selectTab(const Tab tab) {
    m_eTab = tab;
    const std::pair<Tab, const char*> tabs[] = {{Tab::Coin, "bgCoin"},
                                                {Tab::Diamond, "bgDiamond"},
                                                {Tab::Prop, "bgProp"},
                                                {Tab::Vip, "bgVip"}};
    for (const auto& [which, name] : tabs) {
        auto* const bg = m_root->findDeep<engine::ImageView>(name);
        if (bg == nullptr) continue;
        // The tab keeps its place (its button is its child) without a picture.
        const engine::Size keep = bg->size();
        bg->setPicture(which == tab ? kTabPicture : "");
        bg->setSize(keep);
    }
    if (engine::Node* vip = m_root->findDeep("vipPanel")) vip->setVisible(tab == Tab::Vip);
}

// The tab is chosen first. Coming from the VIP tab, changePage would otherwise see Tab::Vip and
// choose a tab itself. clickDiamond and clickProp keep the same order.
void ShopScene::clickCoin() {
    selectTab(Tab::Coin);
    changePage(PAGE_GOLD);
}

void ShopScene::clickDiamond() {
    selectTab(Tab::Diamond);
    changePage(PAGE_DIAMOND);
}

void ShopScene::clickProp() {
    selectTab(Tab::Prop);
    changePage(PAGE_PROP);
}

// The VIP tab has no page view of its own, so the current one is hidden with its dots. m_nCurrent
// keeps its value; the next changePage makes a view visible again.
void ShopScene::clickVIP() {
    selectTab(Tab::Vip);
    if (engine::PageView* view = pageView(m_nCurrent)) view->setVisible(false);
    clearDots();
}

void ShopScene::changePage(const int nPage) {
    // An unknown page changes nothing, so the view on screen stays.
    if (pageView(nPage) == nullptr) return;
    m_nCurrent = nPage;
    for (int i = 0; i < static_cast<int>(m_pageViews.size()); ++i)
        m_pageViews[static_cast<size_t>(i)]->setVisible(i == nPage);
    // Reached when a page is asked for directly while the VIP tab is open: the tab must follow, or
    // the VIP panel would stay over the page.
    if (m_eTab == Tab::Vip)
        selectTab(nPage == PAGE_GOLD ? Tab::Coin : nPage == PAGE_PROP ? Tab::Prop : Tab::Diamond);
    initPageCount();
}

void ShopScene::clearDots() {
    // Walks a copy of the child list, because removing a dot changes the list itself.
    for (const engine::NodePtr& child : std::vector<engine::NodePtr>(content()->children()))
        if (child->name() == kDotName) content()->removeChild(child.get());
}

void ShopScene::initPageCount() {
    clearDots();
    engine::PageView* const view = pageView(m_nCurrent);
    if (view == nullptr) return;
    const int pages = static_cast<int>(view->pageCount());
    // With one page or none there is nothing to turn to, so no dots are drawn.
    if (pages < 2) return;
    for (int i = 0; i < pages; ++i) {
        auto dot = engine::Sprite::create(kDot);
        dot->setName(kDotName);
        dot->setTag(i);
        // Each dot takes 40 points from its left end: the row is centred on x 640.
        dot->setAnchor({0, 0.5f});
        // With 3 pages the dots start at 580, 620 and 660, and the row ends at 700, as far from
        // 640 as its start.
        dot->setPosition(640.0f - 20.0f * pages + 40.0f * i, kDotY);
        content()->addChild(dot, 5);
    }
    markDots();
}

void ShopScene::markDots() {
    engine::PageView* const view = pageView(m_nCurrent);
    if (view == nullptr) return;
    // A dot's tag is its page number, set in initPageCount; turning a page only swaps pictures and
    // builds no new dots.
    for (engine::Sprite* dot : pageDots())
        dot->setPicture(static_cast<size_t>(dot->tag()) == view->currentPage() ? kDotCurrent
                                                                               : kDot);
}

// Finds the dots by name among the children of the content node, where the shop's root also lives.
std::vector<engine::Sprite*> ShopScene::pageDots() const {
    std::vector<engine::Sprite*> dots;
    for (const engine::NodePtr& child : content()->children())
        if (child->name() == kDotName)
            if (auto* dot = dynamic_cast<engine::Sprite*>(child.get())) dots.push_back(dot);
    return dots;
}

// ---- buying

void ShopScene::clickItem(engine::Node*, const ShopPropInfo* const item) {
    if (item == nullptr || m_bClosing) return;
    if (item->nPayFor == GamePayment::kPayForDiamond) {
        engine::Node* const holder = parent();
        if (holder == nullptr) return;
        // Removes an earlier confirm dialog first, so that there is at most one under this tag.
        holder->removeChildByTag(kConfirmTag);
        auto dialog = ConfirmBuyScene::create();
        dialog->setCallbackFuncND(this, &ShopScene::confirmBuyCallback);
        dialog->setShopBuyData(item, true);
        holder->addChild(dialog, 0, kConfirmTag);
        return;
    }
    if (m_pListener == nullptr) return;
    // Each group pays through its own list; the gold shop's money items too.
    const std::string group = GamePayment::itemGroup(*item);
    // A group other than "PropShop" or "GoldShop" is paid through "DiamondShop".
    const char* payGroup = "DiamondShop";
    if (group == "PropShop") payGroup = "PropShop";
    if (group == "GoldShop") payGroup = "GoldShop";
    m_pListener->doBuyPropByMoneyEvent(payGroup, item->strAction, 0);
}

void ShopScene::confirmBuyCallback(engine::Node* const dialog, const PayAnswer* const data) {
    auto* const confirm = dynamic_cast<ConfirmBuyScene*>(dialog);
    if (confirm == nullptr) return;
    switch (confirm->payTag()) {
        case ConfirmBuyScene::TAG_NO_DIAMOND:
            // Too few diamonds: the player is taken to the tab that sells them.
            clickDiamond();
            break;
        case ConfirmBuyScene::TAG_DIAMOND: {
            // Without an answer, an item or a lobby, nothing is sent and no cover goes up.
            if (data == nullptr || !confirm->item() || m_pListener == nullptr) break;
            // The cover goes up before the request leaves, so buyResult finds it there to remove
            // however soon the answer comes. The function given to the cover shows the network
            // error.
            WaitingCover::add(this, [this] { showErrorInfo(LobbyScene::kNetworkFailed, kTipAt); });
            m_pListener->sendBuyPropByDiamondRequest(confirm->item()->nID);
            break;
        }
        default:
            break;
    }
}

void ShopScene::buyResult(const int nPropId, const int nCount) {
    // The cover goes first, as the purchase it was waiting for is done. The tip then ends with the
    // prop's name and the count, such as "X5!" for 5.
    WaitingCover::remove(this);
    char count[32];
    std::snprintf(count, sizeof count, "X%d!", nCount);
    showErrorInfo("购买成功,获得" + GameConstantsData::getInstance()->getPropName(nPropId) + count,
                  kTipAt);
    // Buying prop 3 also plays the falling coins, above the rest of the shop at order 200.
    if (nPropId == kPropGold) addChild(CoinFallingLayer::create(this, nullptr), 200);
    updateTreasuer();
}

void ShopScene::clickBuyVIP(const int nTag) {
    if (m_pListener == nullptr) return;
    char action[32];
    // Tag 2 gives "DiamondShop-Vip2". Even the longest int fits: 15 characters, at most 11 more
    // and the end mark make 27 of 32.
    std::snprintf(action, sizeof action, "DiamondShop-Vip%d", nTag);
    m_pListener->doBuyPropByMoneyEvent("DiamondShop", action, 0);
}

void ShopScene::clickSpecial() {
    engine::Node* const holder = parent();
    if (holder == nullptr || m_pListener == nullptr) return;
    // As with the confirm dialog, the old one goes before a new one is added, so presses don't
    // pile up dialogs.
    holder->removeChildByTag(kVipDialogTag);
    holder->addChild(BuyVipScene::create(m_pListener), 0, kVipDialogTag);
}

void ShopScene::clickBack() {
    if (m_bClosing) return;
    // Set before anything is torn down: a second press on back returns at once, and clickItem
    // ignores cards from here on.
    m_bClosing = true;
    for (engine::PageView* view : m_pageViews) view->removeAllPages();
    // Drops the plain pointers while the dialog slides out. changePage, initPageCount and markDots
    // then find no view and return early.
    m_pageViews.clear();
    clearDots();
    doHideCurrentLayerAction();
}

void ShopScene::close() {
    engine::Node* const holder = parent();
    if (holder != nullptr && holder->childByTag(kConfirmTag) != nullptr &&
        holder->childByTag(kVipDialogTag) != nullptr)
        return;
    clickBack();
}
