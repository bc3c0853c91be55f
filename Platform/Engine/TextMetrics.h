#pragma once
// How wide a text is drawn. The headless engine estimates (narrow characters
// half the font size, wide ones the full size); a backend with real fonts
// installs its own measure so that labels wrap where they will be drawn.

#include <memory>
#include <string_view>

namespace engine {

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual float width(std::string_view utf8, float fontSize, std::string_view font) const;
    virtual float lineHeight(float fontSize, std::string_view font) const;

    static const TextMetrics& current();
    // Null restores the estimate.
    static void install(std::shared_ptr<const TextMetrics> metrics);
};

}  // namespace engine
