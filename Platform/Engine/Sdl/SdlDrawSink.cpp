/*
 * Translates draw records into calls on an SdlWindow as they arrive. beginFrame resets the record
 * count and hands over the clear colour, draw drops what cannot show and picks the window call by
 * the record's kind, and endFrame takes a requested screenshot before it closes the window's
 * frame.
 */
#include "Engine/Sdl/SdlDrawSink.h"

#include <cmath>

#include "Base/Log.h"
#include "Engine/TextMetrics.h"

namespace engine {
namespace {

SdlRect toSdl(const Rect& r) {
    // Only repacks the numbers; no axis is turned here.
    return SdlRect{r.minX(), r.minY(), r.size.width, r.size.height};
}

SdlTextAlign toSdl(const HAlign align) {
    switch (align) {
        case HAlign::Center:
            return SdlTextAlign::Center;
        case HAlign::Right:
            return SdlTextAlign::Right;
        case HAlign::Left:
            break;
    }
    return SdlTextAlign::Left;
}

}  // namespace

SdlDrawSink::SdlDrawSink(SdlWindow& window, const Color3 clear)
    : m_window(window), m_clear(clear) {}

void SdlDrawSink::beginFrame(Size /*designSize*/) {
    m_records = 0;
    m_window.beginFrame(SdlColor{m_clear.r, m_clear.g, m_clear.b, 255});
}

void SdlDrawSink::draw(const DrawRecord& record) {
    // Counted before the early returns, so skipped records are included.
    ++m_records;
    if (record.opacity == 0) return;
    const SdlRect dest = toSdl(record.rect);
    // Written as a negated comparison so that NaN sizes are dropped too.
    if (!(dest.w > 0) || !(dest.h > 0)) return;
    SdlRect clipArea;
    const SdlRect* clip = nullptr;
    if (record.clipped) {
        // An empty clip hides everything, so it must return here: a null clip pointer means the
        // record is not clipped.
        if (!(record.clip.size.width > 0) || !(record.clip.size.height > 0)) return;
        clipArea = toSdl(record.clip);
        clip = &clipArea;
    }
    const SdlColor color{record.color.r, record.color.g, record.color.b, record.opacity};
    switch (record.kind) {
        case DrawRecord::Kind::Picture: {
            const SdlRect source = toSdl(record.source);
            // Bytes held in memory take precedence over the path.
            if (record.bytes != nullptr && !record.missing) {
                m_window.drawPictureBytes(record.texture, record.bytes, source, dest,
                                          record.rotation, record.flipX, record.flipY, color, clip);
            } else {
                // A missing picture has no path: the window draws its placeholder.
                m_window.drawPicture(record.texture, record.missing ? std::string() : record.path,
                                     source, dest, record.rotation, record.flipX, record.flipY,
                                     color, clip);
            }
            break;
        }
        case DrawRecord::Kind::Fill:
            m_window.fillRect(dest, color, clip, record.rotation);
            break;
        case DrawRecord::Kind::Text: {
            // The record's box is the line box of the node, scaled with it; the
            // font size is the node's own, so scale it the same way.
            const float line = TextMetrics::current().lineHeight(record.fontSize, record.font);
            // With a line height of 20 and a box 40 high the scale is 2, so a font size of 12 is
            // drawn at 24.
            const float scale = line > 0 ? dest.h / line : 1.0f;
            m_window.drawText(record.text, record.fontSize * scale, dest, toSdl(record.align),
                              color, clip, record.rotation);
            break;
        }
    }
}

void SdlDrawSink::endFrame() {
    if (!m_screenshot.empty()) {
        // Has to run before the window's endFrame. The request is cleared whatever the result, so
        // a failed screenshot is not retried on the next frame.
        m_screenshotOk = m_window.screenshot(m_screenshot);
        if (m_screenshotOk) base::Log::Info("screenshot written: %s", m_screenshot.c_str());
        m_screenshot.clear();
    }
    m_window.endFrame();
}

void SdlDrawSink::requestScreenshot(const std::string& pngPath) {
    m_screenshot = pngPath;
}

}  // namespace engine
