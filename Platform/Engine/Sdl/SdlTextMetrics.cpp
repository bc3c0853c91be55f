/*
 * Measures label widths with the window's own fonts, and uses the base class width when the window
 * answers negative.
 */
#include "Engine/Sdl/SdlTextMetrics.h"

#include <string>

namespace engine {

float SdlTextMetrics::width(const std::string_view utf8, const float fontSize,
                            const std::string_view font) const {
    const float measured = m_window.textWidth(std::string(utf8), fontSize);
    return measured < 0 ? TextMetrics::width(utf8, fontSize, font) : measured;
}

}  // namespace engine
