/*
 * Keeps a selected flag that a release inside the enabled widget flips, and draws a box picture
 * with a mark over it to match. Pictures that did not resolve are skipped or replaced by a plainer
 * one, so the flag works without them.
 */
#include "Engine/CheckBox.h"

#include "Engine/RenderContext.h"

namespace engine {

std::shared_ptr<CheckBox> CheckBox::create(const std::string& box, const std::string& mark,
                                           const std::string& boxSelected) {
    auto c = std::make_shared<CheckBox>();
    c->setPictures(box, boxSelected, mark);
    return c;
}

CheckBox::CheckBox() {
    setAnchor({0.5f, 0.5f});
    setTouchEnabled(true);
}

void CheckBox::setPictures(const std::string& box, const std::string& boxSelected,
                           const std::string& mark, const std::string& boxDisabled,
                           const std::string& markDisabled) {
    m_box = Picture::resolve(box);
    m_boxSelected = Picture::resolve(boxSelected);
    m_mark = Picture::resolve(mark);
    m_boxDisabled = Picture::resolve(boxDisabled);
    m_markDisabled = Picture::resolve(markDisabled);
    // The box decides the size and the mark only stands in for it; with neither, the size stays as
    // it was.
    if (!m_box.empty())
        setSize(m_box.size());
    else if (!m_mark.empty())
        setSize(m_mark.size());
}

void CheckBox::onRelease(const Touch&, const bool inside) {
    if (!inside || !isEnabled()) return;
    // The flag changes before the event goes out, so a handler that calls isSelected reads the new
    // state.
    m_selected = !m_selected;
    fire(m_selected ? WidgetEvent::CheckSelected : WidgetEvent::CheckUnselected);
}

void CheckBox::draw(RenderContext& ctx) const {
    const Rect box(0, 0, size().width, size().height);
    const bool off = !isEnabled();
    const Picture* back = &m_box;
    if (off && !m_boxDisabled.empty()) back = &m_boxDisabled;
    // The selected box is for the enabled state only: a disabled, selected check box keeps the
    // plain or disabled box and shows its selection by the mark.
    if (!off && m_selected && !m_boxSelected.empty()) back = &m_boxSelected;
    if (!back->empty()) ctx.picture(back->texture, back->frame, back->source, box);
    if (!m_selected) return;
    const Picture* mark = off && !m_markDisabled.empty() ? &m_markDisabled : &m_mark;
    if (!mark->empty()) ctx.picture(mark->texture, mark->frame, mark->source, box);
}

}  // namespace engine
