/*
 * Fills a page view with one panel for each row of a fixed table of titles and texts, and lets the
 * player step through them. The constructor does the building once. Afterwards turn() only asks
 * the page view to scroll or closes the window, and the page view's PageTurned event leads back to
 * refreshArrows(), which sets dots and buttons from the page now shown. The page view itself holds
 * the current page; the layer keeps no counter of its own.
 */
#include "Hall/Guide/GuideLayer.h"

#include "Engine/Button.h"
#include "Engine/Label.h"
#include "Engine/PageView.h"
#include "Engine/Panel.h"
#include "Hall/HallWindow/PagedCards.h"

namespace {

// One row is one page: the heading first, then the body. The constructor walks the table, so a row
// added here needs no other change.
constexpr const char* kPages[][2] = {
    {"游戏简介",
     "三人斗地主：一名玩家当地主，独得三张底牌，与两名农民对抗。\n谁先出完手中的牌，谁所在的一方获"
     "胜。"},
    {"叫地主与抢地主",
     "发牌后依次叫地主，其他玩家可以抢地主，每抢一次倍数翻倍。\n叫到地主的玩家先出牌。"},
    {"牌型",
     "单张、对子、三张、三带一、三带二、顺子（5张起）、连对（3对起）、飞机、四带二。\n"
     "大小顺序：大王 > 小王 > 2 > A > K > … > 3。"},
    {"炸弹与火箭",
     "四张同点数的牌是炸弹，可以压过任何非炸弹牌型；大小王是火箭，最大。\n每出一个炸弹或火箭，倍数"
     "翻倍。"},
    {"癞子玩法",
     "每局随机选出一个点数作为癞子，癞子牌可以当作3到2之间的任意点数，组成更大的牌型。"},
    {"大厅功能",
     "每日签到和每日任务领取金币；幸运转盘赢取大奖；彩蛋和话费券可在兑换商城兑换礼品；竞技场赢取排"
     "名奖励。"},
};

}  // namespace

std::shared_ptr<GuideLayer> GuideLayer::create() {
    auto layer = std::make_shared<GuideLayer>();
    layer->doShowCurrentLayerAction();
    return layer;
}

GuideLayer::GuideLayer() {
    setDim(kCoverAlpha);
    m_pRoot = loadLayout(kLayout);
    m_pPages = m_pRoot->findDeep<engine::PageView>("guideView");
    bindClick(m_pRoot, "btnClose", [this] { doHideCurrentLayerAction(); });
    bindClick(m_pRoot, "btnPrev", [this] { turn(-1); });
    bindClick(m_pRoot, "btnNext", [this] { turn(1); });
    // The close button is bound before this return, so a layout without "guideView" still gives a
    // window that can be closed; turn() then does nothing and the counts are 0.
    if (m_pPages == nullptr) return;
    const engine::Size size = m_pPages->size();
    for (const auto& [title, text] : kPages) {
        auto page = engine::Panel::create(size);
        auto heading = engine::Label::create(title, 36);
        heading->setColor({190, 70, 30});
        heading->setPosition(size.width / 2, size.height - 50);
        auto body = engine::Label::create(text, 28);
        body->setColor({90, 50, 20});
        body->setWrap(true);
        body->setBox({size.width - 160, 0});
        body->setAlign(engine::HAlign::Left);
        body->setAnchor({0.5f, 1});
        body->setPosition(size.width / 2, size.height - 110);
        page->addChild(heading);
        page->addChild(body);
        m_pPages->addPage(page);
    }
    m_pPages->setEventHandler([this](engine::Widget&, const engine::WidgetEvent event) {
        if (event == engine::WidgetEvent::PageTurned) refreshArrows();
    });
    m_pPages->scrollToPage(0);
    PagedCards::layDots(*m_pRoot, *m_pPages);
    // Called directly so that the first page has the right arrows without waiting for a PageTurned
    // event.
    refreshArrows();
}

size_t GuideLayer::pageCount() const {
    return m_pPages != nullptr ? m_pPages->pageCount() : 0;
}

size_t GuideLayer::currentPage() const {
    return m_pPages != nullptr ? m_pPages->currentPage() : 0;
}

void GuideLayer::turn(const int nStep) {
    if (m_pPages == nullptr || pageCount() == 0) return;
    const size_t current = currentPage();
    // The index is unsigned, so stepping back from page 0 would wrap to a huge page number.
    if (nStep < 0 && current == 0) return;
    if (nStep > 0 && current + 1 >= pageCount()) {
        doHideCurrentLayerAction();  // "next" on the last page closes the guide
        return;
    }
    m_pPages->scrollToPage(nStep < 0 ? current - 1 : current + 1);
}

void GuideLayer::refreshArrows() {
    if (m_pPages == nullptr) return;
    PagedCards::markDots(*m_pRoot, *m_pPages);
    if (engine::Node* const prev = m_pRoot->findDeep("btnPrev"))
        prev->setVisible(currentPage() > 0);
    // The same last-page test as in turn(): with 6 pages, index 5 gives 5 + 1 >= 6, so the closing
    // title shows just where a click closes the guide.
    if (auto* const next = m_pRoot->findDeep<engine::Button>("btnNext"))
        next->setTitle(currentPage() + 1 >= pageCount() ? "开始游戏" : "下一页");
}
