#pragma once
// Draws the renderer's records into an SdlWindow: pictures (files, frames
// and pictures made in memory) with their source rectangles, fills, text,
// clip, rotation, flips, colour and opacity. A missing picture is the
// window's placeholder. endFrame takes a requested screenshot first, then
// shows the frame.

#include <string>

#include "Engine/DrawRecord.h"
#include "Engine/Sdl/SdlWindow.h"

namespace engine {

class SdlDrawSink final : public DrawSink {
public:
    explicit SdlDrawSink(SdlWindow& window, Color3 clear = Color3{0, 0, 0});

    void beginFrame(Size designSize) override;
    void draw(const DrawRecord& record) override;
    void endFrame() override;

    // The next endFrame writes the frame to this PNG before showing it.
    void requestScreenshot(const std::string& pngPath);
    bool screenshotPending() const { return !m_screenshot.empty(); }
    // The result of the last screenshot taken (false before the first).
    bool lastScreenshotOk() const { return m_screenshotOk; }

    size_t recordsThisFrame() const { return m_records; }
    SdlWindow& window() { return m_window; }

private:
    SdlWindow& m_window;
    Color3 m_clear;
    std::string m_screenshot;
    bool m_screenshotOk = false;
    size_t m_records = 0;
};

}  // namespace engine
