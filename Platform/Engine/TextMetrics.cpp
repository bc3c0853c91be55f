/*
 * Estimates text size from the font size and character widths alone, and holds the one measure
 * that current returns and install replaces.
 */
#include "Engine/TextMetrics.h"

#include "Engine/Utf8.h"

namespace engine {
namespace {
std::shared_ptr<const TextMetrics>& slot() {
    static auto* s = new std::shared_ptr<const TextMetrics>(std::make_shared<TextMetrics>());
    return *s;
}
}  // namespace

float TextMetrics::width(const std::string_view text, const float fontSize,
                         std::string_view) const {
    float w = 0;
    for (const auto ch : utf8::split(text)) w += utf8::isWide(ch) ? fontSize : fontSize * 0.5f;
    return w;
}

float TextMetrics::lineHeight(const float fontSize, std::string_view) const {
    return fontSize * 1.25f;
}

const TextMetrics& TextMetrics::current() {
    return *slot();
}

void TextMetrics::install(std::shared_ptr<const TextMetrics> metrics) {
    // This may free the former measure, so don't keep a reference from current() across it.
    slot() = metrics ? std::move(metrics) : std::make_shared<TextMetrics>();
}

}  // namespace engine
