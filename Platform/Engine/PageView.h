#pragma once
// Pages side by side, one shown at a time. A horizontal swipe longer than
// kTurnDistance turns to the next or previous page; every change of the
// current page sends PageTurned. Pages are the children, in order, each
// sized to the view.

#include <memory>

#include "Engine/Widget.h"

namespace engine {

class PageView : public Widget {
public:
    static constexpr float kTurnDistance = 80;
    static constexpr size_t kMaxPages = 1000;

    static std::shared_ptr<PageView> create(Size size);
    PageView();
    const char* kind() const override { return "PageView"; }

    bool addPage(const NodePtr& page);
    bool insertPage(const NodePtr& page, size_t index);
    void removePage(size_t index);
    void removeAllPages();
    size_t pageCount() const { return children().size(); }
    Node* page(size_t index) const;
    // 0 when there are no pages.
    size_t currentPage() const { return m_current; }
    void scrollToPage(size_t index);

protected:
    PageView(const PageView&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new PageView(*this)); }
    void onSizeChanged() override { relayout(); }
    void onDrag(const Touch& t) override;
    void onRelease(const Touch& t, bool inside) override;

private:
    void relayout();
    void setCurrent(size_t index);
    size_t m_current = 0;
};

}  // namespace engine
