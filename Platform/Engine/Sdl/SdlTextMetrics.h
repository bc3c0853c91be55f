#pragma once
// Text widths measured with the fonts of an SdlWindow, so that labels wrap
// and align where the window draws them. Line heights keep the engine's rule.
// Install it while the window lives and uninstall it before the window goes.

#include <string_view>

#include "Engine/Sdl/SdlWindow.h"
#include "Engine/TextMetrics.h"

namespace engine {

class SdlTextMetrics final : public TextMetrics {
public:
    explicit SdlTextMetrics(SdlWindow& window) : m_window(window) {}
    float width(std::string_view utf8, float fontSize, std::string_view font) const override;

private:
    SdlWindow& m_window;
};

}  // namespace engine
