#pragma once
// The new player's guide: the rules and the hall on a few pages, turned by
// swiping or by the arrows, with page dots.

#include <memory>

#include "Hall/HallWindow/HallWindow.h"

namespace engine {
class PageView;
}

class GuideLayer : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/GuideLayer.json";

    static std::shared_ptr<GuideLayer> create();
    GuideLayer();
    const char* kind() const override { return "GuideLayer"; }

    void turn(int nStep);
    size_t pageCount() const;
    size_t currentPage() const;
    engine::Node* root() const { return m_pRoot; }
    engine::PageView* pageView() const { return m_pPages; }

private:
    void refreshArrows();

    engine::Node* m_pRoot = nullptr;
    engine::PageView* m_pPages = nullptr;
};
