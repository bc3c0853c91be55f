#pragma once
// A check box: a box picture, a selected box picture and a mark drawn over
// it when selected (each optional), disabled pictures. A click flips the
// state and sends CheckSelected or CheckUnselected; setSelected sends
// nothing. Anchored at its centre.

#include <memory>
#include <string>

#include "Engine/Picture.h"
#include "Engine/Widget.h"

namespace engine {

class CheckBox : public Widget {
public:
    static std::shared_ptr<CheckBox> create(const std::string& box, const std::string& mark,
                                            const std::string& boxSelected = "");
    CheckBox();
    const char* kind() const override { return "CheckBox"; }

    void setPictures(const std::string& box, const std::string& boxSelected,
                     const std::string& mark, const std::string& boxDisabled = "",
                     const std::string& markDisabled = "");
    bool isSelected() const { return m_selected; }
    void setSelected(bool on) { m_selected = on; }

    void draw(RenderContext& ctx) const override;

protected:
    CheckBox(const CheckBox&) = default;
    NodePtr cloneSelf() const override { return NodePtr(new CheckBox(*this)); }
    void onRelease(const Touch& t, bool inside) override;

private:
    Picture m_box, m_boxSelected, m_mark, m_boxDisabled, m_markDisabled;
    bool m_selected = false;
};

}  // namespace engine
