#pragma once
// A one-line text entry: placeholder while empty, a maximum length in
// characters (0: none), password mode. A tap attaches it to the keyboard
// (TextAttached); typed text arrives through insertText and deleteBackward
// (the backend or a test calls them on the attached field). Text beyond the
// maximum length is cut, also when set directly. Anchored at its centre.

#include <memory>
#include <string>

#include "Engine/TextLayout.h"
#include "Engine/Widget.h"

namespace engine {

class TextField : public Widget {
public:
    static constexpr size_t kMaxBytes = 4096;

    static std::shared_ptr<TextField> create(const std::string& placeholder = "",
                                             float fontSize = 24);
    TextField();
    ~TextField() override;
    const char* kind() const override { return "TextField"; }

    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    const std::string& placeholder() const { return m_placeholder; }
    void setPlaceholder(const std::string& p) { m_placeholder = p; }
    void setPlaceholderColor(Color3 c) { m_placeholderColor = c; }
    size_t maxLength() const { return m_maxLength; }
    void setMaxLength(size_t n);
    bool isPassword() const { return m_password; }
    void setPassword(bool on) { m_password = on; }
    void setFontSize(float size);
    float fontSize() const { return m_fontSize; }

    void attach();
    void detach();
    bool isAttached() const;
    // The field that has the keyboard, if any.
    static TextField* attached();

    // Appends what fits; false when nothing could be added.
    bool insertText(const std::string& text);
    void deleteBackward();

    void draw(RenderContext& ctx) const override;

protected:
    TextField(const TextField& o);
    NodePtr cloneSelf() const override { return NodePtr(new TextField(*this)); }
    void onRelease(const Touch& t, bool inside) override;

private:
    std::string fitted(const std::string& text) const;

    std::string m_text;
    std::string m_placeholder;
    Color3 m_placeholderColor{160, 160, 160};
    size_t m_maxLength = 0;
    bool m_password = false;
    float m_fontSize = 24;
};

}  // namespace engine
