#pragma once
// One thing a frame would draw. The renderer walks the running scene and
// emits records in drawing order (back to front); a backend draws each
// record as it comes, the headless backend keeps them for inspection.
//
// Geometry is in design space (1280 x 800, origin bottom left, y up). rect is
// the unrotated box of the drawn thing, placed so that its centre is where
// the thing's centre is; rotate it clockwise by rotation degrees about that
// centre. bounds is the axis-aligned box around the drawn quad.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Geometry.h"

namespace engine {

class Node;

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct DrawRecord {
    enum class Kind { Picture, Fill, Text };
    Kind kind = Kind::Picture;

    const Node* node = nullptr;  // identity only, valid during the frame
    std::string nodeName;
    int tag = -1;

    // Picture: the texture key and file, the frame name when drawn from a
    // frame sheet, and the source rectangle in picture pixels (origin top left).
    std::string texture;
    std::string path;
    std::string frame;
    bool missing = false;
    Rect source;
    // The encoded picture when it was made in memory (path is then "").
    std::shared_ptr<const std::vector<uint8_t>> bytes;

    Rect rect;
    Rect bounds;
    float rotation = 0;
    bool flipX = false;
    bool flipY = false;

    Color3 color;
    uint8_t opacity = 255;

    // Text: one line, drawn in rect with the alignment given.
    std::string text;
    float fontSize = 0;
    std::string font;
    HAlign align = HAlign::Left;

    bool clipped = false;
    Rect clip;  // design space
};

// What a backend implements.
class DrawSink {
public:
    virtual ~DrawSink() = default;
    virtual void beginFrame(Size /*designSize*/) {}
    virtual void draw(const DrawRecord& record) = 0;
    virtual void endFrame() {}
};

}  // namespace engine
