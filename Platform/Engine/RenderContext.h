#pragma once
// What a node's draw() sees: its transform to design space, its effective
// colour and opacity, the clip in force; and the calls that emit records.

#include <optional>
#include <string>
#include <vector>

#include "Engine/DrawRecord.h"
#include "Engine/Geometry.h"
#include "Engine/Texture.h"

namespace engine {

class Node;

class RenderContext {
public:
    explicit RenderContext(DrawSink& sink) : m_sink(sink) {}

    const Affine& transform() const { return m_transform; }
    Color3 color() const { return m_color; }
    uint8_t opacity() const { return m_opacity; }

    // A picture (or a part of it) into a rectangle of the node's space.
    void picture(const TexturePtr& texture, const std::string& frame, Rect source, Rect local,
                 bool flipX = false, bool flipY = false);
    void picture(const TexturePtr& texture, const std::string& frame, Rect source, Rect local,
                 bool flipX, bool flipY, Color3 color, uint8_t opacity);
    // A plain rectangle in the node's colour.
    void fill(Rect local);
    void fill(Rect local, Color3 color, uint8_t opacity);
    // One line of text.
    void text(const std::string& line, float fontSize, const std::string& font, Rect local,
              HAlign align, Color3 color);

    // Used by the renderer.
    void enter(const Node& node, const Affine& transform, Color3 color, uint8_t opacity,
               const std::optional<Rect>& clip);
    const std::optional<Rect>& clip() const { return m_clip; }

private:
    void emit(DrawRecord& r, Rect local);

    DrawSink& m_sink;
    const Node* m_node = nullptr;
    Affine m_transform;
    Color3 m_color;
    uint8_t m_opacity = 255;
    std::optional<Rect> m_clip;
};

// Walks a scene back to front and emits its records.
class SceneRenderer {
public:
    static void render(Node& root, DrawSink& sink, Size designSize);
    // One frame of several scenes, each moved by its offset, back to front,
    // then a full-screen fill of the colour when its opacity is above 0.
    struct Shown {
        Node* root;
        Vec2 offset;
    };
    static void render(const std::vector<Shown>& scenes, DrawSink& sink, Size designSize,
                       Color3 cover, uint8_t coverOpacity);
};

}  // namespace engine
