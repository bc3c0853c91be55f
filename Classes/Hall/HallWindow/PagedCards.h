#pragma once
// Cards on pages of six, as the bag, the exchange shop and the shop lay them
// out: slots (60, 380), (470, 380), (880, 380), (60, 75), (470, 75), (880, 75)
// of each page in list order, the last page holding the remainder; and the
// page dots below, none for fewer than two pages, dot i at
// (640 - 20 x pages + 40 x i, 50), the current page's dot bright.

#include <vector>

#include "Engine/Node.h"

namespace engine {
class PageView;
}

namespace PagedCards {

constexpr size_t kPerPage = 6;
constexpr engine::Vec2 kSlots[kPerPage] = {{60, 380}, {470, 380}, {880, 380},
                                           {60, 75},  {470, 75},  {880, 75}};
constexpr const char* kDot = "res/public/selectPage1.png";
constexpr const char* kCurrentDot = "res/public/selectPage2.png";
constexpr const char* kDotsName = "PageDots";
constexpr float kDotY = 50;

// Empties the view and lays the cards out on new pages.
void fill(engine::PageView& view, const std::vector<engine::NodePtr>& cards);
// Replaces the dots on the holder for the view's pages.
void layDots(engine::Node& holder, const engine::PageView& view);
// Brightens the dot of the view's current page.
void markDots(engine::Node& holder, const engine::PageView& view);
void removeDots(engine::Node& holder);
// The dots now on the holder, in order (tests and drawing).
std::vector<engine::Node*> dots(const engine::Node& holder);

}  // namespace PagedCards
