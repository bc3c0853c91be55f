/*
 * Keeps child nodes in one column or row inside a scroll view. The children are the item list, so
 * an item's index is its place among them. Changes to items, margin, gravity or size end in
 * refresh, which sums the extents, resizes the inner area and then places each child. A release
 * without a drag picks the item under the touch.
 */
#include "Engine/ListView.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::shared_ptr<ListView> ListView::create(const Size size) {
    auto l = std::make_shared<ListView>();
    l->setSize(size);
    return l;
}

// The selection is not copied, so a clone starts at -1, while the model node is shared with the
// source.
ListView::ListView(const ListView& o)
    : ScrollView(o), m_margin(o.m_margin), m_gravity(o.m_gravity), m_model(o.m_model) {}

void ListView::setMargin(const float m) {
    m_margin = std::isfinite(m) ? std::max(0.0f, m) : 0;
    refresh();
}

void ListView::setGravity(const float g) {
    m_gravity = std::isfinite(g) ? std::clamp(g, 0.0f, 1.0f) : 0.5f;
    refresh();
}

bool ListView::pushBack(const NodePtr& item) {
    return insert(item, itemCount());
}

// An index past the end appends. Inserting X at 1 into A, B, C takes B and C out, adds X, then
// puts them back, giving A, X, B, C.
bool ListView::insert(const NodePtr& item, size_t index) {
    if (!item || itemCount() >= kMaxItems) return false;
    index = std::min(index, itemCount());
    // Children keep their order of addition: rebuild the tail behind the new item.
    std::vector<NodePtr> tail(children().begin() + static_cast<std::ptrdiff_t>(index),
                              children().end());
    for (const auto& c : tail) removeChild(c.get(), false);
    addChild(item);
    for (const auto& c : tail) addChild(c);
    refresh();
    return true;
}

void ListView::removeItem(const size_t index) {
    if (index >= itemCount()) return;
    removeChild(children()[index].get());
    if (m_selected >= static_cast<int>(itemCount())) m_selected = -1;
    refresh();
}

void ListView::removeAllItems() {
    removeAllChildren();
    m_selected = -1;
    refresh();
}

Node* ListView::item(const size_t index) const {
    return index < itemCount() ? children()[index].get() : nullptr;
}

int ListView::indexOf(const Node* item) const {
    for (size_t i = 0; i < itemCount(); ++i)
        if (children()[i].get() == item) return static_cast<int>(i);
    return -1;
}

bool ListView::pushBackDefault() {
    // Each item is a fresh clone, so the model itself never joins the list; without a model the
    // result is false.
    return m_model && pushBack(m_model->clone());
}

bool ListView::insertDefault(const size_t index) {
    return m_model && insert(m_model->clone(), index);
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    refresh();
}

void ListView::refresh() {
    const bool vertical = direction() != ScrollDirection::Horizontal;
    float total = 0;
    for (const auto& c : children())
        total += vertical ? c->boundingBox().size.height : c->boundingBox().size.width;
    if (!children().empty()) total += m_margin * static_cast<float>(children().size() - 1);
    // Must be read before the inner size changes: view height 300 and inner 500 put the top at
    // offset -200, but inner 550 moves it to -250.
    const bool wasTop = offset().y <= size().height - innerSize().height + 0.5f;
    setInnerSize(vertical ? Size{size().width, total} : Size{total, size().height});
    const Size inner = innerSize();
    // Columns fill downwards from the top edge: heights 100 and 140 with margin 10 make 250, so
    // the bottoms land at 150 and 0.
    float at = vertical ? inner.height : 0;
    for (const auto& c : children()) {
        const Size box = c->boundingBox().size;
        const Vec2 pivot{c->anchor().x * box.width, c->anchor().y * box.height};
        if (vertical) {
            at -= box.height;
            c->setPosition((inner.width - box.width) * m_gravity + pivot.x, at + pivot.y);
            at -= m_margin;
        } else {
            c->setPosition(at + pivot.x, (inner.height - box.height) * m_gravity + pivot.y);
            at += box.width + m_margin;
        }
    }
    if (wasTop) scrollToTop();
}

void ListView::onDragEnded(const Touch& t, const bool dragged, Widget*) {
    if (dragged) return;
    for (size_t i = 0; i < itemCount(); ++i)
        if (children()[i]->isVisible() && children()[i]->containsWorldPoint(t.location)) {
            // Stored before the event fires, so a handler can already read selectedIndex.
            m_selected = static_cast<int>(i);
            fire(WidgetEvent::ListItemSelected);
            return;
        }
}

}  // namespace engine
