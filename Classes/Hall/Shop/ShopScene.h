#pragma once
// The hall's shop: four tabs (gold, diamonds, props, VIP), the player's gold
// and diamonds, and the item cards of the configuration's shop lists, six to
// a page with page dots. What is paid in diamonds is confirmed here and bought
// from the web service ("diamondbuy", through the lobby); what is paid with
// money goes through the payment flow, each group through its own list. A
// sliding dialog on the lobby layer (tag 2010); the lobby tells it the
// treasure and the purchase results.

#include <memory>
#include <string>
#include <vector>

#include "Global/ConfigRecords.h"
#include "Global/EffectLayer.h"
#include "Hall/Lobby/LobbyWindows.h"

namespace engine {
class PageView;
class Sprite;
}  // namespace engine
class LobbyScene;
struct PayAnswer;

class ShopScene : public EffectLayer, public ILobbyWindow {
public:
    static constexpr const char* kLayout = "layout/ShopScene.json";
    static constexpr int kTag = 2010;
    static constexpr int kConfirmTag = 4002;
    static constexpr int kVipDialogTag = 2001;
    static constexpr int kCardsPerPage = 6;
    static constexpr const char* kTabPicture = "res/public/sprCommonDlgBottom2.png";
    static constexpr const char* kDot = "res/public/selectPage1.png";
    static constexpr const char* kDotCurrent = "res/public/selectPage2.png";
    static constexpr float kDotY = 50;
    static constexpr engine::Vec2 kTipAt{640, 645};
    // The lists behind the three page views, in their order.
    static constexpr const char* kLists[3] = {"DiamonShop", "PropShop", "GlodShop"};
    enum : int { PAGE_DIAMOND = 0, PAGE_PROP = 1, PAGE_GOLD = 2 };
    enum class Tab { Coin, Diamond, Prop, Vip };

    static std::shared_ptr<ShopScene> create();
    ShopScene();
    const char* kind() const override { return "ShopScene"; }

    // Sets the lobby as the listener and adds the shop to the parent (the
    // lobby layer) under tag 2010, then fills it.
    void initShop(LobbyScene* listener, engine::Node* parent);
    void updateTreasuer();
    // A "diamondbuy" answer that succeeded.
    void buyResult(int nPropId, int nCount);

    // ---- the shop's buttons
    void clickCoin();
    void clickDiamond();
    void clickProp();
    void clickVIP();
    void clickBuyVIP(int nTag);  // the VIP buttons' tags: 3, 2, 1
    void clickSpecial();
    void clickBack();
    void changePage(int nPage);
    void clickItem(engine::Node* card, const ShopPropInfo* item);
    void confirmBuyCallback(engine::Node* dialog, const PayAnswer* data);

    // ILobbyWindow
    void onLobbyTreasureChanged() override { updateTreasuer(); }

    // ---- what tests look at
    engine::PageView* pageView(int nPage) const;
    int currentPage() const { return m_nCurrent; }
    Tab tab() const { return m_eTab; }
    std::vector<engine::Sprite*> pageDots() const;
    engine::Node* root() const { return m_root.get(); }

protected:
    void close() override;

private:
    void bind();
    void fillPageView(engine::PageView& view, const std::vector<ShopPropInfo>& items);
    void initPageCount();
    void markDots();
    void selectTab(Tab tab);
    void clearDots();

    LobbyScene* m_pListener = nullptr;
    engine::NodePtr m_root;
    std::vector<engine::PageView*> m_pageViews;
    int m_nCurrent = PAGE_DIAMOND;
    Tab m_eTab = Tab::Diamond;
    bool m_bClosing = false;
};
