/*
 * Turns a name into a texture and source rectangle, asking the texture cache only when no frame
 * has that name.
 */
#include "Engine/Picture.h"

#include "Engine/FrameCache.h"
#include "Engine/TextureCache.h"

namespace engine {

Picture Picture::resolve(const std::string& name) {
    Picture p;
    p.name = name;
    // The texture stays null, which is what empty() tests.
    if (name.empty()) return p;
    if (const FramePtr f = FrameCache::shared().frame(name)) {
        p.texture = f->texture;
        p.frame = f->name;
        p.source = f->rect;
        return p;
    }
    p.texture = TextureCache::shared().get(name);
    p.source =
        Rect(0, 0, static_cast<float>(p.texture->width), static_cast<float>(p.texture->height));
    return p;
}

}  // namespace engine
