/*
 * Lays the pages in a row and shows one by shifting the whole row with the child offset. A drag
 * moves only that offset; the release picks a page, and relayout() snaps the row to it. Changes of
 * page go through setCurrent(), which fires its event before relayout() has moved the row.
 */
#include "Engine/PageView.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::shared_ptr<PageView> PageView::create(const Size size) {
    auto p = std::make_shared<PageView>();
    p->setSize(size);
    return p;
}

PageView::PageView() {
    setClipsChildren(true);
    setTouchEnabled(true);
}

bool PageView::addPage(const NodePtr& page) {
    return insertPage(page, pageCount());
}

bool PageView::insertPage(const NodePtr& page, size_t index) {
    if (!page || pageCount() >= kMaxPages) return false;
    index = std::min(index, pageCount());
    // addChild only appends, so the later pages are taken off and put back behind the new one. The
    // vector keeps them alive meanwhile, and passing false keeps their actions and timers.
    std::vector<NodePtr> tail(children().begin() + static_cast<std::ptrdiff_t>(index),
                              children().end());
    for (const auto& c : tail) removeChild(c.get(), false);
    addChild(page);
    for (const auto& c : tail) addChild(c);
    relayout();
    return true;
}

void PageView::removePage(const size_t index) {
    if (index >= pageCount()) return;
    removeChild(children()[index].get());
    // Removing the last of three pages while it is shown moves the current index from 2 to 1.
    if (m_current >= pageCount() && m_current > 0)
        setCurrent(pageCount() == 0 ? 0 : pageCount() - 1);
    relayout();
}

void PageView::removeAllPages() {
    removeAllChildren();
    setCurrent(0);
    relayout();
}

Node* PageView::page(const size_t index) const {
    return index < pageCount() ? children()[index].get() : nullptr;
}

void PageView::scrollToPage(const size_t index) {
    if (pageCount() == 0) return;
    setCurrent(std::min(index, pageCount() - 1));
    relayout();
}

void PageView::setCurrent(const size_t index) {
    if (index == m_current) return;
    m_current = index;
    fire(WidgetEvent::PageTurned);
}

void PageView::relayout() {
    const float w = size().width;
    for (size_t i = 0; i < pageCount(); ++i) {
        Node* p = children()[i].get();
        p->setSize(size());
        // Adding the pivot cancels the anchor. At width 300, page 2 starts at x = 600 and an
        // offset of -600 brings it into view.
        const Vec2 pivot{p->anchor().x * w, p->anchor().y * size().height};
        p->setPosition(static_cast<float>(i) * w + pivot.x, pivot.y);
    }
    setChildOffset({-static_cast<float>(m_current) * w, 0});
}

void PageView::onDrag(const Touch& t) {
    const float dx = t.location.x - t.start.x;
    if (std::fabs(dx) >= 10) cancelPress();
    setChildOffset({-static_cast<float>(m_current) * size().width + dx, 0});
}

void PageView::onRelease(const Touch& t, bool) {
    const float dx = t.location.x - t.start.x;
    size_t target = m_current;
    // From page 1 of 0 to 2, dx = -95 turns to page 2, while -60 stays and snaps back. One swipe
    // turns at most one page.
    if (dx <= -kTurnDistance && m_current + 1 < pageCount()) ++target;
    if (dx >= kTurnDistance && m_current > 0) --target;
    setCurrent(target);
    relayout();
}

}  // namespace engine
