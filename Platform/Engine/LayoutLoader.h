#pragma once
// Builds node trees from layout files: our JSON format under res/.
//
//   { "layout": 1,
//     "root": { "type": "Panel", "name": "root", "size": [1280, 800],
//               "children": [ { "type": "Button", "name": "btnOk", ... } ] } }
//
// Every node: "type" (Node, Layer, ColorLayer, ClipNode, Sprite, NineSlice,
// Label, DigitLabel, BitmapLabel, Menu, MenuItem, Panel, Image, Text, Button, CheckBox,
// ScrollView, ListView, PageView, TextField, LoadingBar), and optionally
// "name", "tag", "pos" [x, y], "anchor" [x, y], "size" [w, h], "scale" (n or
// [sx, sy]), "rotation", "visible", "color" [r, g, b], "opacity", "flipX",
// "flipY", "z", "clip", "children" [...].
// Widgets: "touch", "enabled", "bright", "swallow", and the handlers
// "onClick", "onEvent", "onTouch" named in the CallbackRegistry.
// By type: "picture", "source" [x, y, w, h], "slice" [l, t, r, b]; "text",
// "fontSize", "font", "box" [w, h], "align" (left, center, right), "valign"
// (top, center, bottom), "wrap"; "cell" [w, h] and "first" for digit labels;
// "font" (a bitmap font file), "text" and "align" for bitmap labels;
// "normal", "pressed", "disabled", "title", "titleColor", "titleSize" for
// buttons and menu items; "boxPicture", "boxSelected", "mark", "boxDisabled",
// "markDisabled", "selected" for check boxes; "direction" (vertical,
// horizontal, both), "inner" [w, h], "margin", "gravity", "model" {node} for
// scroll and list views; "placeholder", "placeholderColor", "maxLength",
// "password" for text fields; "percent", "fromRight" for loading bars;
// "bgColor" [r, g, b], "bgOpacity", "bgPicture" for panels and colour layers.
//
// A malformed file builds nothing: the result carries a message naming the
// file, the node path and the fault. Unknown keys and handler names that are
// not registered are warnings (logged, listed in the result).

#include <string>
#include <string_view>
#include <vector>

#include "Engine/CallbackRegistry.h"
#include "Engine/Node.h"

namespace engine {

struct LayoutResult {
    NodePtr root;
    std::string error;
    std::vector<std::string> warnings;
    bool ok() const { return root != nullptr; }
};

class LayoutLoader {
public:
    static constexpr size_t kMaxFileBytes = 4u * 1024u * 1024u;
    static constexpr int kMaxDepth = 64;
    static constexpr size_t kMaxNodes = 20000;

    static LayoutResult load(const std::string& file, const CallbackRegistry& callbacks = {});
    static LayoutResult parse(std::string_view text, const std::string& file,
                              const CallbackRegistry& callbacks = {});
    // As load; on failure the error is logged (and given back) and an empty
    // design-size panel named after the file stands in, so the screen goes on.
    static NodePtr loadOrEmpty(const std::string& file, const CallbackRegistry& callbacks = {},
                               std::string* error = nullptr);
};

}  // namespace engine
