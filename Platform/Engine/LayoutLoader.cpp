/*
 * Turns a JSON layout into a tree of engine nodes. The text is checked for size, syntax and its
 * top-level keys, then a builder walks the tree: it creates each node by its type, applies the
 * shared properties, then those of widgets or menu items, and last adds the children. The first
 * error ends the build and leaves no root, while unknown keys and unregistered handler names only
 * add warnings. Callers that must have a node to show can ask for an empty panel in place of a
 * failed layout.
 */
#include "Engine/LayoutLoader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <set>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Engine/BitmapLabel.h"
#include "Engine/Button.h"
#include "Engine/CheckBox.h"
#include "Engine/ClipNode.h"
#include "Engine/ColorLayer.h"
#include "Engine/DigitLabel.h"
#include "Engine/Director.h"
#include "Engine/ImageView.h"
#include "Engine/Label.h"
#include "Engine/ListView.h"
#include "Engine/LoadingBar.h"
#include "Engine/Menu.h"
#include "Engine/MenuItem.h"
#include "Engine/NineSlice.h"
#include "Engine/PageView.h"
#include "Engine/Panel.h"
#include "Engine/Sprite.h"
#include "Engine/Text.h"
#include "Engine/TextField.h"

namespace engine {
namespace {

using Json = rapidjson::Value;
constexpr double kMaxCoord = 1e6;
constexpr size_t kMaxString = 64 * 1024;

// One set serves all node types, so a key that is known but has no use for a given type passes
// without a warning. A key newly read by the builder must be added here too, or it works but is
// reported as unknown. "comment" is accepted and read by nothing.
const std::set<std::string>& knownKeys() {
    static const std::set<std::string> keys = {
        "type",        "name",     "tag",         "pos",          "anchor",      "size",
        "scale",       "rotation", "visible",     "color",        "opacity",     "flipX",
        "flipY",       "z",        "clip",        "children",     "touch",       "enabled",
        "bright",      "swallow",  "onClick",     "onEvent",      "onTouch",     "picture",
        "source",      "slice",    "text",        "fontSize",     "font",        "box",
        "align",       "valign",   "wrap",        "cell",         "first",       "normal",
        "pressed",     "disabled", "title",       "titleColor",   "titleSize",   "boxPicture",
        "boxSelected", "mark",     "boxDisabled", "markDisabled", "selected",    "direction",
        "inner",       "margin",   "gravity",     "model",        "placeholder", "placeholderColor",
        "maxLength",   "password", "percent",     "fromRight",    "bgColor",     "bgOpacity",
        "bgPicture",   "blocks",   "comment"};
    return keys;
}

// Builds one tree for one parse call. The reading helpers share a convention: they return false
// only after fail() has recorded the error, so callers just pass the failure up. A missing
// optional key returns true and leaves the output as it was, which makes the caller's starting
// value the default.
class Builder {
public:
    Builder(const std::string& file, const CallbackRegistry& callbacks, LayoutResult& result)
        : m_file(file), m_callbacks(callbacks), m_result(result) {}

    // Builds the node and everything below it, or returns null with the error recorded. The path
    // gives the place in the tree, such as root/children[2]; the node's name is added only for
    // messages, so the paths of children stay free of it.
    NodePtr build(const Json& v, const std::string& path, const int depth) {
        if (m_failed) return nullptr;
        // Tested before going deeper, which bounds the recursion. The root has depth 0.
        if (depth > LayoutLoader::kMaxDepth) return fail(path, "nested deeper than the limit");
        // The count runs over the whole tree and includes list models, so many small branches
        // together can reach the limit.
        if (++m_nodes > LayoutLoader::kMaxNodes) return fail(path, "more nodes than the limit");
        if (!v.IsObject()) return fail(path, "a node must be an object");
        std::string type;
        if (!str(v, "type", path, type, true)) return nullptr;
        std::string name;
        if (!str(v, "name", path, name)) return nullptr;
        const std::string where = path + (name.empty() ? "" : " (" + name + ")");
        // A misspelt key is reported but does not stop the load; the property it was meant for
        // keeps its default.
        for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it)
            if (!knownKeys().count(it->name.GetString()))
                warn(where + ": unknown key \"" + std::string(it->name.GetString()) + "\"");

        NodePtr node = make(type, v, where);
        // make() returns null both for a bad property and for a type it does not know. Only the
        // first has set the failed flag, so the flag decides whether an error still has to be
        // recorded.
        if (!node) return m_failed ? nullptr : fail(where, "unknown type \"" + type + "\"");
        node->setName(name);
        // Runs after make(), so an explicit "size" replaces the one a picture or text has given
        // the node.
        if (!common(*node, v, where)) return nullptr;
        // Widget keys on a node that is no widget are left unread and have no effect.
        if (auto* w = dynamic_cast<Widget*>(node.get()); w && !widget(*w, v, where)) return nullptr;
        if (auto* m = dynamic_cast<MenuItem*>(node.get()); m && !menuItem(*m, v, where))
            return nullptr;

        if (v.HasMember("children")) {
            const Json& kids = v["children"];
            if (!kids.IsArray()) return fail(where, "\"children\" must be a list");
            for (rapidjson::SizeType i = 0; i < kids.Size(); ++i) {
                NodePtr child =
                    build(kids[i], path + "/children[" + std::to_string(i) + "]", depth + 1);
                if (!child) return nullptr;
                // Lists and pages take children through their own calls, which can refuse one; a
                // refusal fails the whole layout. Other nodes take them as plain children.
                if (auto* list = dynamic_cast<ListView*>(node.get())) {
                    if (!list->pushBack(child)) return fail(where, "too many list items");
                } else if (auto* pages = dynamic_cast<PageView*>(node.get())) {
                    if (!pages->addPage(child)) return fail(where, "too many pages");
                } else {
                    node->addChild(child);
                }
            }
        }
        return node;
    }

    bool failed() const { return m_failed; }

private:
    // Returns a null pointer so that node-building code can return the call directly; helpers that
    // return bool append ", false" to it. Only the first error is kept, so a later one cannot hide
    // the cause.
    std::nullptr_t fail(const std::string& where, const std::string& what) {
        if (!m_failed) m_result.error = m_file + ": " + where + ": " + what;
        m_failed = true;
        return nullptr;
    }
    void warn(const std::string& what) { m_result.warnings.push_back(m_file + ": " + what); }

    // Reads a text. "Required" asks only that the key is there: an empty "type" passes here and is
    // then refused as an unknown type.
    bool str(const Json& v, const char* key, const std::string& where, std::string& out,
             const bool required = false) {
        if (!v.HasMember(key)) {
            if (required) return fail(where, std::string("needs \"") + key + "\""), false;
            return true;
        }
        const Json& s = v[key];
        if (!s.IsString() || s.GetStringLength() > kMaxString)
            return fail(where, std::string("\"") + key + "\" must be a text"), false;
        // Copied by length, so a zero character inside the text does not cut it short.
        out.assign(s.GetString(), s.GetStringLength());
        return true;
    }
    // Reads a number within lo and hi, both included. The test is made on the double, before it is
    // narrowed to float.
    bool num(const Json& v, const char* key, const std::string& where, float& out,
             double lo = -kMaxCoord, double hi = kMaxCoord) {
        if (!v.HasMember(key)) return true;
        const Json& n = v[key];
        if (!n.IsNumber() || !std::isfinite(n.GetDouble()) || n.GetDouble() < lo ||
            n.GetDouble() > hi)
            return fail(where, std::string("\"") + key + "\" must be a number in range"), false;
        out = static_cast<float>(n.GetDouble());
        return true;
    }
    bool integer(const Json& v, const char* key, const std::string& where, int& out, int lo,
                 int hi) {
        if (!v.HasMember(key)) return true;
        const Json& n = v[key];
        // A number written with a fraction, such as 3.0, is not an integer to rapidjson and is
        // refused.
        if (!n.IsInt() || n.GetInt() < lo || n.GetInt() > hi)
            return fail(where, std::string("\"") + key + "\" must be a whole number in range"),
                   false;
        out = n.GetInt();
        return true;
    }
    bool boolean(const Json& v, const char* key, const std::string& where, bool& out) {
        if (!v.HasMember(key)) return true;
        if (!v[key].IsBool())
            return fail(where, std::string("\"") + key + "\" must be true or false"), false;
        out = v[key].GetBool();
        return true;
    }
    // A list of n numbers.
    bool nums(const Json& v, const char* key, const std::string& where, float* out,
              const unsigned n, bool& present, double lo = -kMaxCoord, double hi = kMaxCoord) {
        // Callers pass arrays without starting values, so they must look at this flag before using
        // the numbers.
        present = v.HasMember(key);
        if (!present) return true;
        const Json& a = v[key];
        // The length must match exactly; a longer list is an error too, not cut.
        bool ok = a.IsArray() && a.Size() == n;
        for (unsigned i = 0; ok && i < n; ++i) {
            ok = a[i].IsNumber() && std::isfinite(a[i].GetDouble()) && a[i].GetDouble() >= lo &&
                 a[i].GetDouble() <= hi;
            // Written one by one, so a list that fails at its third number has already changed the
            // first two. The callers give up on failure and do not use them.
            if (ok) out[i] = static_cast<float>(a[i].GetDouble());
        }
        if (!ok)
            return fail(where, std::string("\"") + key + "\" must be a list of " +
                                   std::to_string(n) + " numbers in range"),
                   false;
        return true;
    }
    // The range 0 to 255 makes the casts to bytes valid. Fractions are dropped, so 127.9 becomes
    // 127.
    bool color(const Json& v, const char* key, const std::string& where, Color3& out,
               bool& present) {
        float c[3];
        if (!nums(v, key, where, c, 3, present, 0, 255)) return false;
        if (present)
            out = {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]),
                   static_cast<uint8_t>(c[2])};
        return true;
    }
    bool sizeOf(const Json& v, const char* key, const std::string& where, Size& out,
                bool& present) {
        float s[2];
        if (!nums(v, key, where, s, 2, present, 0, kMaxCoord)) return false;
        if (present) out = {s[0], s[1]};
        return true;
    }
    bool insets(const Json& v, const std::string& where, Insets& out, bool& present) {
        float s[4];
        if (!nums(v, "slice", where, s, 4, present, 0, 16384)) return false;
        if (present) out = {s[0], s[1], s[2], s[3]};
        return true;
    }
    // Gives the position of the text in the options, which callers cast to an enum. Each option
    // list must therefore follow the order of its enum: with left, center, right, "center" gives
    // 1.
    bool choice(const Json& v, const char* key, const std::string& where,
                const std::vector<std::string>& options, int& out) {
        std::string s;
        if (!str(v, key, where, s)) return false;
        // A missing key and an empty text both keep the caller's default.
        if (s.empty()) return true;
        for (size_t i = 0; i < options.size(); ++i)
            if (options[i] == s) {
                out = static_cast<int>(i);
                return true;
            }
        return fail(where, std::string("\"") + key + "\" has an unknown value \"" + s + "\""),
               false;
    }

    // Reads the properties that Label and Text share. The alignments pass through ints so that
    // choice() can keep the caller's defaults, and are written back only when every key was valid.
    bool textProps(const Json& v, const std::string& where, std::string& text, float& fontSize,
                   std::string& font, Size& box, bool& hasBox, HAlign& h, VAlign& va, bool& wrap) {
        int hi = static_cast<int>(h), vi = static_cast<int>(va);
        if (!str(v, "text", where, text) || !num(v, "fontSize", where, fontSize, 1, 512) ||
            !str(v, "font", where, font) || !sizeOf(v, "box", where, box, hasBox) ||
            !choice(v, "align", where, {"left", "center", "right"}, hi) ||
            !choice(v, "valign", where, {"top", "center", "bottom"}, vi) ||
            !boolean(v, "wrap", where, wrap))
            return false;
        h = static_cast<HAlign>(hi);
        va = static_cast<VAlign>(vi);
        return true;
    }

    // Creates the node for a type and applies the keys that belong to that type alone. Null
    // without a recorded error means that the type is unknown, and build() relies on this.
    NodePtr make(const std::string& type, const Json& v, const std::string& where) {
        std::string picture;
        // "picture", "source" and "slice" are read ahead of the type, so a malformed one fails the
        // layout even on a type that does not use it.
        if (!str(v, "picture", where, picture)) return nullptr;
        Rect source;
        float src[4];
        bool hasSource = false, hasSlice = false;
        if (!nums(v, "source", where, src, 4, hasSource, 0, 16384)) return nullptr;
        if (hasSource) source = Rect(src[0], src[1], src[2], src[3]);
        Insets slice;
        if (!insets(v, where, slice, hasSlice)) return nullptr;

        if (type == "Node") return Node::create();
        if (type == "Layer" || type == "ColorLayer") {
            std::shared_ptr<Layer> layer;
            if (type == "Layer") {
                layer = Layer::create();
            } else {
                Color3 c = colors::kBlack;
                bool has = false;
                float alpha = 255;
                // Without these keys the layer is black and fully opaque.
                if (!color(v, "bgColor", where, c, has) ||
                    !num(v, "bgOpacity", where, alpha, 0, 255))
                    return nullptr;
                layer = ColorLayer::create(c, static_cast<uint8_t>(alpha));
            }
            bool blocks = false;
            if (!boolean(v, "blocks", where, blocks)) return nullptr;
            layer->setBlocksTouches(blocks);
            return layer;
        }
        if (type == "ClipNode") return std::make_shared<ClipNode>();
        if (type == "Sprite") {
            auto s = picture.empty() ? Sprite::create() : Sprite::create(picture);
            if (hasSource) s->setSourceRect(source);
            return s;
        }
        if (type == "NineSlice") {
            auto n = std::make_shared<NineSlice>();
            n->setPicture(picture);
            n->setInsets(slice);
            return n;
        }
        if (type == "Label" || type == "Text") {
            std::string text, font;
            float fontSize = 24;
            Size box;
            bool hasBox = false, wrap = true;
            HAlign h = HAlign::Left;
            VAlign va = VAlign::Top;
            if (!textProps(v, where, text, fontSize, font, box, hasBox, h, va, wrap))
                return nullptr;
            if (type == "Label") {
                auto l = Label::create(text, fontSize, font);
                l->setWrap(wrap);
                l->setAlign(h);
                l->setVAlign(va);
                // Without "box" the label stays as large as its text, so the box is set only when
                // the key is there.
                if (hasBox) l->setBox(box);
                return l;
            }
            auto t = Text::create(text, fontSize);
            t->setFont(font);
            t->setAlign(h, va);
            if (hasBox) t->setBox(box);
            return t;
        }
        if (type == "BitmapLabel") {
            std::string text, font;
            int hi = static_cast<int>(HAlign::Center);
            if (!str(v, "text", where, text) || !str(v, "font", where, font) ||
                !choice(v, "align", where, {"left", "center", "right"}, hi))
                return nullptr;
            // The font has no default here, so leaving it out is an error and not an empty label.
            if (font.empty()) return fail(where, "a bitmap label needs its \"font\"");
            return BitmapLabel::create(text, font, static_cast<HAlign>(hi));
        }
        if (type == "DigitLabel") {
            std::string text, first = "0";
            float cell[2] = {0, 0};
            bool hasCell = false;
            if (!str(v, "text", where, text) || !str(v, "first", where, first) ||
                !nums(v, "cell", where, cell, 2, hasCell, 1, 4096))
                return nullptr;
            // The range of "cell" starts at 1, so a given cell has no zero side; a missing one
            // would leave both at 0 and is refused here. The length of "first" is counted in
            // bytes, so a character that takes several bytes in UTF-8 is refused as well.
            if (!hasCell || first.size() != 1)
                return fail(where,
                            "a digit label needs \"cell\" [w, h] and a one-character \"first\"");
            return DigitLabel::create(text, picture, static_cast<int>(cell[0]),
                                      static_cast<int>(cell[1]), first[0]);
        }
        if (type == "Menu") return Menu::create();
        if (type == "MenuItem") {
            std::string normal, pressed, disabled;
            if (!str(v, "normal", where, normal) || !str(v, "pressed", where, pressed) ||
                !str(v, "disabled", where, disabled))
                return nullptr;
            return MenuItem::create(normal, pressed, disabled);
        }
        if (type == "Panel") {
            auto p = Panel::create();
            Color3 c;
            bool has = false;
            float alpha = 255;
            std::string bg;
            if (!color(v, "bgColor", where, c, has) || !num(v, "bgOpacity", where, alpha, 0, 255) ||
                !str(v, "bgPicture", where, bg))
                return nullptr;
            // "bgOpacity" counts only together with "bgColor"; alone it is checked but not
            // applied.
            if (has) p->setBackgroundColor(c, static_cast<uint8_t>(alpha));
            if (!bg.empty()) p->setBackgroundPicture(bg, hasSlice, slice);
            return p;
        }
        if (type == "Image") {
            auto i = ImageView::create(picture);
            // Applied while the image is still unsliced, so its size follows the source part.
            // Slicing then leaves that size alone, and a sliced image without a "size" key starts
            // as large as the part.
            if (hasSource) i->setSourceRect(source);
            if (hasSlice) i->setSliced(true, slice);
            return i;
        }
        if (type == "Button") {
            std::string normal, pressed, disabled, title;
            float titleSize = 24;
            Color3 titleColor;
            bool hasColor = false;
            if (!str(v, "normal", where, normal) || !str(v, "pressed", where, pressed) ||
                !str(v, "disabled", where, disabled) || !str(v, "title", where, title) ||
                !num(v, "titleSize", where, titleSize, 1, 512) ||
                !color(v, "titleColor", where, titleColor, hasColor))
                return nullptr;
            auto b = std::make_shared<Button>();
            if (hasSlice) b->setSliced(true, slice);
            b->setPictures(normal, pressed, disabled);
            b->setTitleSize(titleSize);
            b->setTitle(title);
            if (hasColor) b->setTitleColor(titleColor);
            return b;
        }
        if (type == "CheckBox") {
            std::string box, boxSel, mark, boxOff, markOff;
            bool selected = false;
            if (!str(v, "boxPicture", where, box) || !str(v, "boxSelected", where, boxSel) ||
                !str(v, "mark", where, mark) || !str(v, "boxDisabled", where, boxOff) ||
                !str(v, "markDisabled", where, markOff) || !boolean(v, "selected", where, selected))
                return nullptr;
            auto c = std::make_shared<CheckBox>();
            c->setPictures(box, boxSel, mark, boxOff, markOff);
            c->setSelected(selected);
            return c;
        }
        if (type == "ScrollView" || type == "ListView") {
            // Held as the base type so that the direction is read once for both kinds.
            std::shared_ptr<ScrollView> s;
            if (type == "ScrollView") {
                s = std::make_shared<ScrollView>();
            } else {
                auto l = std::make_shared<ListView>();
                float margin = 0, gravity = 0.5f;
                if (!num(v, "margin", where, margin, 0, kMaxCoord) ||
                    !num(v, "gravity", where, gravity, 0, 1))
                    return nullptr;
                l->setMargin(margin);
                l->setGravity(gravity);
                s = l;
            }
            // Vertical is set even when the key is missing, whatever the new view had before.
            int dir = 0;
            if (!choice(v, "direction", where, {"vertical", "horizontal", "both"}, dir))
                return nullptr;
            s->setDirection(static_cast<ScrollDirection>(dir));
            return s;
        }
        if (type == "PageView") return std::make_shared<PageView>();
        if (type == "TextField") {
            std::string placeholder, text;
            // "maxLength" is read as a float, which holds whole numbers up to 4096 exactly; the
            // cast below drops a fraction, so 20.9 gives 20.
            float fontSize = 24, maxLength = 0;
            bool password = false, hasColor = false;
            Color3 pc;
            if (!str(v, "placeholder", where, placeholder) || !str(v, "text", where, text) ||
                !num(v, "fontSize", where, fontSize, 1, 512) ||
                !num(v, "maxLength", where, maxLength, 0, 4096) ||
                !boolean(v, "password", where, password) ||
                !color(v, "placeholderColor", where, pc, hasColor))
                return nullptr;
            auto t = TextField::create(placeholder, fontSize);
            // The limit and the password mode are in place before the starting text is set.
            t->setMaxLength(static_cast<size_t>(maxLength));
            t->setPassword(password);
            t->setText(text);
            if (hasColor) t->setPlaceholderColor(pc);
            return t;
        }
        if (type == "LoadingBar") {
            float percent = 100;
            bool fromRight = false;
            if (!num(v, "percent", where, percent, 0, 100) ||
                !boolean(v, "fromRight", where, fromRight))
                return nullptr;
            auto b = LoadingBar::create(picture, percent);
            if (fromRight) b->setDirection(LoadingBar::Direction::RightToLeft);
            return b;
        }
        // Reached only when no type above matched.
        return nullptr;
    }

    // Applies the properties that every node has. Tag and clipping start from the node's own
    // values, so a missing key keeps what its type chose. Rotation, visibility, opacity, flips and
    // z are written in any case, and a missing key sets the default given here.
    bool common(Node& n, const Json& v, const std::string& where) {
        int tag = n.tag(), z = 0;
        float p[2], a[2], rotation = 0, opacity = 255;
        Size size;
        bool has = false, visible = true, flipX = false, flipY = false, clip = n.clipsChildren();
        Color3 c;
        if (!integer(v, "tag", where, tag, INT32_MIN, INT32_MAX)) return false;
        n.setTag(tag);
        // Each list read overwrites the "has" flag, so its value must be used before the next
        // read.
        if (!sizeOf(v, "size", where, size, has)) return false;
        if (has) n.setSize(size);
        if (auto* list = dynamic_cast<ScrollView*>(&n)) {
            Size inner;
            bool hasInner = false;
            if (!sizeOf(v, "inner", where, inner, hasInner)) return false;
            if (hasInner) list->setInnerSize(inner);
        }
        if (!nums(v, "anchor", where, a, 2, has, -100, 100)) return false;
        if (has) n.setAnchor({a[0], a[1]});
        if (!nums(v, "pos", where, p, 2, has)) return false;
        if (has) n.setPosition(p[0], p[1]);
        if (v.HasMember("scale")) {
            // One number scales both axes alike, and a pair sets them apart: 2 is the same as [2,
            // 2]. Anything else, such as a text, falls to the list branch and fails there.
            if (v["scale"].IsNumber()) {
                float s = 1;
                if (!num(v, "scale", where, s, -1000, 1000)) return false;
                n.setScale(s);
            } else {
                float s[2];
                if (!nums(v, "scale", where, s, 2, has, -1000, 1000)) return false;
                n.setScale(s[0], s[1]);
            }
        }
        // The colour is read last in this chain, so "has" still tells of it when the colour is set
        // below.
        if (!num(v, "rotation", where, rotation, -36000, 36000) ||
            !boolean(v, "visible", where, visible) || !num(v, "opacity", where, opacity, 0, 255) ||
            !boolean(v, "flipX", where, flipX) || !boolean(v, "flipY", where, flipY) ||
            !integer(v, "z", where, z, -100000, 100000) || !boolean(v, "clip", where, clip) ||
            !color(v, "color", where, c, has))
            return false;
        n.setRotation(rotation);
        n.setVisible(visible);
        n.setOpacity(static_cast<uint8_t>(opacity));
        n.setFlipX(flipX);
        n.setFlipY(flipY);
        n.setZ(z);
        n.setClipsChildren(clip);
        if (has) n.setColor(c);
        // The model is built like any other node but is handed to the list instead of being added
        // as a child. This happens before the list's children are built, and an error inside the
        // model fails the list.
        if (auto* l = dynamic_cast<ListView*>(&n); l && v.HasMember("model")) {
            NodePtr model = build(v["model"], where + "/model", 1);
            if (!model) return false;
            l->setModel(model);
        }
        return true;
    }

    // Applies the widget keys and connects handlers by name. Touch starts from the widget's own
    // setting; the other three switches are written in any case and default to true.
    bool widget(Widget& w, const Json& v, const std::string& where) {
        bool touch = w.isTouchEnabled(), enabled = true, bright = true, swallow = true;
        if (!boolean(v, "touch", where, touch) || !boolean(v, "enabled", where, enabled) ||
            !boolean(v, "bright", where, bright) || !boolean(v, "swallow", where, swallow))
            return false;
        w.setTouchEnabled(touch);
        w.setEnabled(enabled);
        w.setBright(bright);
        w.setSwallowTouches(swallow);
        std::string click, event, touchName;
        if (!str(v, "onClick", where, click) || !str(v, "onEvent", where, event) ||
            !str(v, "onTouch", where, touchName))
            return false;
        if (!click.empty()) {
            // A name that is not registered gives a warning only: the widget still appears, but
            // gets no handler from here.
            if (const auto* fn = m_callbacks.click(click)) {
                // The handler is copied into the lambda, so the widget does not hold the pointer
                // into the registry after loading.
                auto f = *fn;
                w.setClickHandler([f](Widget& sender) { f(sender); });
            } else {
                warn(where + ": no handler registered for \"" + click + "\"");
            }
        }
        if (!event.empty()) {
            // Works like the click handler, with the event passed along to the registered
            // function.
            if (const auto* fn = m_callbacks.event(event)) {
                auto f = *fn;
                w.setEventHandler([f](Widget& sender, WidgetEvent e) { f(sender, e); });
            } else {
                warn(where + ": no handler registered for \"" + event + "\"");
            }
        }
        if (!touchName.empty()) {
            if (const auto* fn = m_callbacks.touch(touchName)) {
                auto f = *fn;
                w.setTouchHandler([f](Widget& sender, TouchPhase p) { f(sender, p); });
            } else {
                warn(where + ": no handler registered for \"" + touchName + "\"");
            }
        }
        return true;
    }

    // Applies the keys of menu items, which have a callback and title of their own.
    bool menuItem(MenuItem& m, const Json& v, const std::string& where) {
        std::string click, title;
        float titleSize = 24;
        bool enabled = true;
        if (!str(v, "onClick", where, click) || !str(v, "title", where, title) ||
            !num(v, "titleSize", where, titleSize, 1, 512) ||
            !boolean(v, "enabled", where, enabled))
            return false;
        m.setEnabled(enabled);
        // "titleSize" takes effect only with a title that is not empty.
        if (!title.empty()) m.setTitle(title, titleSize);
        // Leaving here keeps an item without "onClick" from being warned about as an unregistered
        // name.
        if (click.empty()) return true;
        if (const auto* fn = m_callbacks.click(click)) {
            auto f = *fn;
            m.setCallback([f](MenuItem& sender) { f(sender); });
        } else {
            warn(where + ": no handler registered for \"" + click + "\"");
        }
        return true;
    }

    // Held by reference, so file name, registry and result must outlive the builder; parse() keeps
    // it within one call.
    const std::string& m_file;
    const CallbackRegistry& m_callbacks;
    LayoutResult& m_result;
    size_t m_nodes = 0;
    // Once set it stays set, and further build() calls return at once.
    bool m_failed = false;
};

std::string lineAndColumn(const std::string_view text, const size_t offset) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

LayoutResult LayoutLoader::parse(const std::string_view text, const std::string& file,
                                 const CallbackRegistry& callbacks) {
    LayoutResult result;
    // load() already reads under the same limit; this test serves callers that pass text directly,
    // and comes before any parsing work.
    if (text.size() > kMaxFileBytes) {
        result.error = file + ": larger than the layout size limit";
        return result;
    }
    rapidjson::Document doc;
    // The iterative parser keeps its state on the heap instead of recursing, so deeply nested text
    // cannot exhaust the call stack before the builder's depth limit applies. The length is passed
    // because a string view need not end in a zero.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        result.error = file + ": not valid JSON (" +
                       rapidjson::GetParseError_En(doc.GetParseError()) + " at " +
                       lineAndColumn(text, doc.GetErrorOffset()) + ")";
        return result;
    }
    // The order matters: rapidjson expects an object before a member lookup and an int before
    // GetInt, so each test guards the next.
    if (!doc.IsObject() || !doc.HasMember("layout") || !doc["layout"].IsInt() ||
        doc["layout"].GetInt() != 1) {
        result.error = file + ": not a layout file (needs \"layout\": 1)";
        return result;
    }
    if (!doc.HasMember("root")) {
        result.error = file + ": needs a \"root\" node";
        return result;
    }
    // The builder writes the error and the warnings into the result; the root is stored only after
    // the whole tree has succeeded.
    Builder builder(file, callbacks, result);
    NodePtr root = builder.build(doc["root"], "root", 0);
    // A failed build still returns the warnings gathered so far, but they are logged only for a
    // layout that loaded.
    if (!root || builder.failed()) return LayoutResult{nullptr, result.error, result.warnings};
    result.root = root;
    // Passed as an argument and not as the format, because the warnings quote names from the
    // layout that may contain percent signs.
    for (const auto& w : result.warnings) base::Log::Warn("%s", w.c_str());
    return result;
}

LayoutResult LayoutLoader::load(const std::string& file, const CallbackRegistry& callbacks) {
    std::string text;
    // A failed read does not tell its cause, so the existence test picks the message.
    if (!base::FileUtils::ReadText(file, text, kMaxFileBytes)) {
        LayoutResult result;
        result.error = file + (base::FileUtils::Exists(file) ? ": larger than the layout size limit"
                                                             : ": layout file not found");
        return result;
    }
    return parse(text, file, callbacks);
}

// Returns the loaded root, or on failure logs the error and returns an empty panel of the design
// size, so a caller can go on without a null check.
NodePtr LayoutLoader::loadOrEmpty(const std::string& file, const CallbackRegistry& callbacks,
                                  std::string* error) {
    LayoutResult r = load(file, callbacks);
    // Written on success as well, so an old message in the caller's string is cleared.
    if (error) *error = r.error;
    if (r.ok()) return r.root;
    base::Log::Error("%s", r.error.c_str());
    auto stand = Panel::create(Director::kDesignSize);
    // The panel carries the file name, which tells in the node tree which layout failed.
    stand->setName(file);
    return stand;
}

}  // namespace engine
