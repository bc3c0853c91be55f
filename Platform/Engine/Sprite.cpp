/*
 * Keeps a node's size in step with the picture it shows, and passes both to the render context
 * when drawn. The create overloads build on each other: the picture is resolved first and the
 * rectangle applied after it, because setSourceRect does nothing on an empty picture.
 */
#include "Engine/Sprite.h"

#include "Engine/RenderContext.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::create() {
    return std::make_shared<Sprite>();
}

std::shared_ptr<Sprite> Sprite::create(const std::string& picture) {
    auto s = std::make_shared<Sprite>();
    s->setPicture(picture);
    return s;
}

std::shared_ptr<Sprite> Sprite::create(const std::string& picture, const Rect source) {
    auto s = create(picture);
    s->setSourceRect(source);
    return s;
}

std::shared_ptr<Sprite> Sprite::fromTexture(const TexturePtr& texture) {
    auto s = std::make_shared<Sprite>();
    s->setTexture(texture);
    return s;
}

Sprite::Sprite() {
    setAnchor({0.5f, 0.5f});
}

void Sprite::setPicture(const std::string& name) {
    m_picture = Picture::resolve(name);
    setSize(m_picture.size());
}

void Sprite::setTexture(const TexturePtr& texture) {
    // Starting from a blank Picture drops any frame of the earlier one, so the new texture is
    // shown by its whole pixel area.
    m_picture = Picture{};
    if (!texture) {
        setSize({});
        return;
    }
    m_picture.name = texture->key;
    m_picture.texture = texture;
    m_picture.source =
        Rect(0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height));
    setSize(m_picture.size());
}

void Sprite::setSourceRect(const Rect source) {
    if (m_picture.empty()) return;
    Rect r = source;
    if (!m_picture.frame.empty()) {  // relative to the frame
        r.origin = r.origin + m_picture.source.origin;
    } else if (m_picture.frame.empty() && !m_picture.missing()) {
        // On a 64 x 64 file, a request for x 50 and width 30 is cut to width 14. A missing picture
        // skips the clip and keeps the requested size.
        r = r.intersection(Rect(0, 0, static_cast<float>(m_picture.texture->width),
                                static_cast<float>(m_picture.texture->height)));
    }
    m_picture.source = r;
    setSize(r.size);
}

void Sprite::draw(RenderContext& ctx) const {
    if (m_picture.empty()) return;
    ctx.picture(m_picture.texture, m_picture.frame, m_picture.source,
                Rect(0, 0, size().width, size().height), flipX(), flipY());
}

}  // namespace engine
