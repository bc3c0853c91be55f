#pragma once
// The default backend: draws nothing and keeps the records of the last frame.

#include <string_view>
#include <vector>

#include "Engine/DrawRecord.h"

namespace engine {

class HeadlessBackend final : public DrawSink {
public:
    void beginFrame(Size designSize) override;
    void draw(const DrawRecord& record) override;

    const std::vector<DrawRecord>& records() const { return m_records; }
    size_t frames() const { return m_frames; }
    Size designSize() const { return m_designSize; }

    // The first record drawn by a node with this name; null when none.
    const DrawRecord* byNode(std::string_view nodeName) const;
    // Every record showing this picture (texture key or frame name).
    std::vector<const DrawRecord*> byPicture(std::string_view picture) const;
    // Every text record with exactly this text.
    std::vector<const DrawRecord*> byText(std::string_view text) const;

private:
    std::vector<DrawRecord> m_records;
    size_t m_frames = 0;
    Size m_designSize;
};

}  // namespace engine
