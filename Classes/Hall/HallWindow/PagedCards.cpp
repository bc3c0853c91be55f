/*
 * Lays a list of cards out on the pages of a view and keeps a row of page dots in step with it. A
 * caller fills the view first, because layDots takes the number of dots from the view's page
 * count. After a page turn markDots is enough, while a changed number of pages needs layDots
 * again. The row has no variable of its own: it is found by name on the holder each time.
 */
#include "Hall/HallWindow/PagedCards.h"

#include "Engine/PageView.h"
#include "Engine/Panel.h"
#include "Engine/Sprite.h"

namespace PagedCards {

void fill(engine::PageView& view, const std::vector<engine::NodePtr>& cards) {
    view.removeAllPages();
    std::shared_ptr<engine::Panel> page;
    for (size_t i = 0; i < cards.size(); ++i) {
        // A page is made only when a card needs it, so an empty list leaves no pages. With 7
        // cards, indexes 0 to 5 fill the first page and index 6 opens the second at slot 0.
        if (i % kPerPage == 0) {
            page = engine::Panel::create(view.size());
            if (!view.addPage(page)) return;
        }
        const engine::NodePtr& card = cards[i];
        const engine::Vec2 slot = kSlots[i % kPerPage];
        const engine::Size box = card->size();
        // The slot is the card's bottom left, whatever its anchor.
        card->setPosition(slot.x + card->anchor().x * box.width,
                          slot.y + card->anchor().y * box.height);
        page->addChild(card);
    }
    view.scrollToPage(0);
}

void removeDots(engine::Node& holder) {
    if (engine::Node* const old = holder.childByName(kDotsName)) holder.removeChild(old);
}

void layDots(engine::Node& holder, const engine::PageView& view) {
    // The old row goes before the page count is tested, so a view that shrank to one page loses
    // its dots.
    removeDots(holder);
    const size_t pages = view.pageCount();
    if (pages < 2) return;
    auto row = engine::Node::create();
    row->setName(kDotsName);
    for (size_t i = 0; i < pages; ++i) {
        auto dot = engine::Sprite::create(kDot);
        // Each dot's picture is 40 wide; the row is centred on x 640.
        dot->setAnchor({0, 0.5f});
        // Three pages give dots starting at x 580, 620 and 660, so the row spans 580 to 700.
        dot->setPosition(640 - 20 * static_cast<float>(pages) + 40 * static_cast<float>(i), kDotY);
        row->addChild(dot);
    }
    holder.addChild(row, 10);
    // The row must already be on the holder, since markDots looks the dots up there.
    markDots(holder, view);
}

void markDots(engine::Node& holder, const engine::PageView& view) {
    const std::vector<engine::Node*> all = dots(holder);
    for (size_t i = 0; i < all.size(); ++i) {
        if (auto* const dot = dynamic_cast<engine::Sprite*>(all[i]))
            dot->setPicture(i == view.currentPage() ? kCurrentDot : kDot);
    }
}

std::vector<engine::Node*> dots(const engine::Node& holder) {
    std::vector<engine::Node*> out;
    if (const engine::Node* const row = holder.childByName(kDotsName))
        for (const auto& dot : row->children()) out.push_back(dot.get());
    return out;
}

}  // namespace PagedCards
