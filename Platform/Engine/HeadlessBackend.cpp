/*
 * Collects copies of one frame's draw records and searches them by node name, picture or text.
 */
#include "Engine/HeadlessBackend.h"

namespace engine {

void HeadlessBackend::beginFrame(const Size designSize) {
    // The records stay readable after the frame ends and until the next one begins. Pointers
    // handed out by the searches are invalid from here on, and adding records can also move them.
    m_records.clear();
    m_designSize = designSize;
    ++m_frames;
}

void HeadlessBackend::draw(const DrawRecord& record) {
    m_records.push_back(record);
}

const DrawRecord* HeadlessBackend::byNode(const std::string_view nodeName) const {
    // Records are in drawing order, so among equal names the one furthest back is found.
    for (const auto& r : m_records)
        if (r.nodeName == nodeName) return &r;
    return nullptr;
}

std::vector<const DrawRecord*> HeadlessBackend::byPicture(const std::string_view picture) const {
    std::vector<const DrawRecord*> out;
    for (const auto& r : m_records)
        if (r.kind == DrawRecord::Kind::Picture && (r.texture == picture || r.frame == picture))
            out.push_back(&r);
    return out;
}

std::vector<const DrawRecord*> HeadlessBackend::byText(const std::string_view text) const {
    std::vector<const DrawRecord*> out;
    for (const auto& r : m_records)
        if (r.kind == DrawRecord::Kind::Text && r.text == text) out.push_back(&r);
    return out;
}

}  // namespace engine
