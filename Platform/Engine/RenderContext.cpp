/*
 * Flattens node trees into a back-to-front stream of draw records. SceneRenderer::render opens a
 * frame on the sink and visit descends each tree, carrying the transform, colour, opacity and clip
 * built up so far. Just before a node's draw, enter copies these into the one RenderContext that
 * all nodes of the frame share. The node then calls picture, fill or text, which describe the
 * content and leave position, rotation, clip and node identity to emit.
 */
#include "Engine/RenderContext.h"

#include <cmath>

#include "Engine/Node.h"

namespace engine {
namespace {

// Multiplies with 255 standing for 1.0; the added 127 rounds to nearest. 128 by 128 gives (16384 +
// 127) / 255 = 64, and a factor of 255 leaves the other one unchanged.
uint8_t mul(const uint8_t a, const uint8_t b) {
    return static_cast<uint8_t>((static_cast<unsigned>(a) * b + 127) / 255);
}

Color3 mul(const Color3 a, const Color3 b) {
    return {mul(a.r, b.r), mul(a.g, b.g), mul(a.b, b.b)};
}

float length(const Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

void visit(Node& node, RenderContext& ctx, const Affine& parent, const Color3 inherited,
           const uint8_t parentOpacity, const std::optional<Rect>& clip) {
    if (!node.isVisible()) return;
    const Affine world = parent * node.localTransform();
    const uint8_t opacity = mul(node.opacity(), parentOpacity);
    const Color3 color = mul(node.color(), inherited);
    // A node that does not cascade is still tinted itself, but its children get the colour it
    // inherited.
    const Color3 passDown = node.cascadesColor() ? color : inherited;

    std::optional<Rect> childClip = clip;
    // The node's box narrows the clip for its children only; the node itself is entered with the
    // clip it was given.
    if (node.clipsChildren()) {
        const Rect own = transformRect(Rect(0, 0, node.size().width, node.size().height), world);
        childClip = clip ? clip->intersection(own) : own;
    }
    const Affine childBase =
        world * Affine::translation(node.childOffset().x, node.childOffset().y);
    const std::vector<Node*> kids = node.childrenInDrawOrder();
    size_t i = 0;
    // Relies on the draw order putting negative z first: this loop stops at the first child with z
    // of 0 or more, and the same index resumes after the node's own draw.
    for (; i < kids.size() && kids[i]->z() < 0; ++i)
        visit(*kids[i], ctx, childBase, passDown, opacity, childClip);
    // Has to follow the children behind the node, because their visits overwrite the shared
    // context.
    ctx.enter(node, world, color, opacity, clip);
    node.draw(ctx);
    for (; i < kids.size(); ++i) visit(*kids[i], ctx, childBase, passDown, opacity, childClip);
}

}  // namespace

void RenderContext::enter(const Node& node, const Affine& transform, const Color3 color,
                          const uint8_t opacity, const std::optional<Rect>& clip) {
    m_node = &node;
    m_transform = transform;
    m_color = color;
    m_opacity = opacity;
    m_clip = clip;
}

void RenderContext::emit(DrawRecord& r, const Rect local) {
    r.node = m_node;
    if (m_node) {
        r.nodeName = m_node->name();
        r.tag = m_node->tag();
    }
    const Vec2 o = m_transform.apply(local.origin);
    // The transformed edges carry scale and rotation, so their lengths are the drawn size. If a 10
    // by 4 rectangle has its x edge mapped to (0, 10), w stays 10, h stays 4 and the rotation
    // becomes -90.
    const Vec2 xAxis = m_transform.apply({local.maxX(), local.minY()}) - o;
    const Vec2 yAxis = m_transform.apply({local.minX(), local.maxY()}) - o;
    const Vec2 centre = m_transform.apply(local.center());
    const float w = length(xAxis);
    const float h = length(yAxis);
    // This is the box before rotation, placed around the transformed centre, so it must be turned
    // about its centre; bounds comes from transforming the rectangle itself.
    r.rect = Rect(centre.x - w / 2, centre.y - h / 2, w, h);
    r.bounds = transformRect(local, m_transform);
    r.rotation = w > 0 ? -std::atan2(xAxis.y, xAxis.x) * 180.0f / static_cast<float>(M_PI) : 0;
    // A negative determinant means mirroring, which lengths and an angle cannot express. Mirroring
    // x alone gives a rotation of 180 degrees, and the vertical flip completes it. Toggling lets
    // it cancel a flip the caller asked for.
    if (m_transform.a * m_transform.d - m_transform.b * m_transform.c < 0) r.flipY = !r.flipY;
    if (m_clip) {
        r.clipped = true;
        r.clip = *m_clip;
    }
    m_sink.draw(r);
}

void RenderContext::picture(const TexturePtr& texture, const std::string& frame, const Rect source,
                            const Rect local, const bool flipX, const bool flipY) {
    picture(texture, frame, source, local, flipX, flipY, m_color, m_opacity);
}

void RenderContext::picture(const TexturePtr& texture, const std::string& frame, const Rect source,
                            const Rect local, const bool flipX, const bool flipY,
                            const Color3 color, const uint8_t opacity) {
    DrawRecord r;
    r.kind = DrawRecord::Kind::Picture;
    // A null texture still produces a record, marked missing, so the sink learns of the gap.
    if (texture) {
        r.texture = texture->key;
        r.path = texture->path;
        r.missing = texture->missing;
        r.bytes = texture->bytes;
    } else {
        r.missing = true;
    }
    r.frame = frame;
    r.source = source;
    r.flipX = flipX;
    r.flipY = flipY;
    r.color = color;
    r.opacity = opacity;
    emit(r, local);
}

void RenderContext::fill(const Rect local) {
    fill(local, m_color, m_opacity);
}

void RenderContext::fill(const Rect local, const Color3 color, const uint8_t opacity) {
    DrawRecord r;
    r.kind = DrawRecord::Kind::Fill;
    r.color = color;
    r.opacity = opacity;
    emit(r, local);
}

void RenderContext::text(const std::string& line, const float fontSize, const std::string& font,
                         const Rect local, const HAlign align, const Color3 color) {
    DrawRecord r;
    r.kind = DrawRecord::Kind::Text;
    r.text = line;
    r.fontSize = fontSize;
    r.font = font;
    r.align = align;
    r.color = color;
    r.opacity = m_opacity;
    emit(r, local);
}

void SceneRenderer::render(Node& root, DrawSink& sink, const Size designSize) {
    render({Shown{&root, {0, 0}}}, sink, designSize, colors::kBlack, 0);
}

void SceneRenderer::render(const std::vector<Shown>& scenes, DrawSink& sink, const Size designSize,
                           const Color3 cover, const uint8_t coverOpacity) {
    sink.beginFrame(designSize);
    RenderContext ctx(sink);
    // White and 255 are the neutral factors of mul, so a root shows its own colour and opacity.
    for (const Shown& s : scenes)
        if (s.root != nullptr)
            visit(*s.root, ctx, Affine::translation(s.offset.x, s.offset.y), colors::kWhite, 255,
                  std::nullopt);
    // The cover goes straight to the sink after the scenes, so it lies on top and belongs to no
    // node. As emit is bypassed, rect and bounds are set by hand.
    if (coverOpacity > 0) {
        DrawRecord r;
        r.kind = DrawRecord::Kind::Fill;
        r.nodeName = "transition";
        r.color = cover;
        r.opacity = coverOpacity;
        r.rect = r.bounds = Rect(0, 0, designSize.width, designSize.height);
        sink.draw(r);
    }
    sink.endFrame();
}

}  // namespace engine
