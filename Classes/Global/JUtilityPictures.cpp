// JUtility: avatar, gender, identity and title pictures.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "Engine/Actions.h"
#include "Engine/Sprite.h"
#include "Engine/TextureCache.h"
#include "Global/JUtility.h"

namespace {

// Side in pixels of the finished picture; the mask is stretched to the same square, so the two
// line up pixel for pixel.
constexpr int kCircleSize = 150;
constexpr const char* kCircleMask = "res/headPic/150x150.png";
constexpr const char* kStar = "res/headPic/star.png";

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Bytes held in memory win over the path. The result is empty when there is no source or decoding
// or conversion fails, so callers must test it before use.
SurfacePtr Decode(const engine::Texture& texture) {
    SDL_Surface* raw = nullptr;
    if (texture.bytes && !texture.bytes->empty()) {
        SDL_RWops* const rw =
            SDL_RWFromConstMem(texture.bytes->data(), static_cast<int>(texture.bytes->size()));
        // The 1 hands the stream to SDL_image, which closes it whether or not the load works.
        raw = rw != nullptr ? IMG_Load_RW(rw, 1) : nullptr;
    } else if (!texture.path.empty()) {
        raw = IMG_Load(texture.path.c_str());
    }
    if (raw == nullptr) return SurfacePtr(nullptr, SDL_FreeSurface);
    // RGBA32 puts the bytes in memory as R, G, B, A on either endianness, which the alpha loop
    // below relies on when it reads byte 3.
    SDL_Surface* const rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return SurfacePtr(rgba, SDL_FreeSurface);
}

// The PNG bytes of a surface; empty on failure.
std::vector<uint8_t> EncodePng(SDL_Surface* const surface) {
    // A memory stream cannot grow, so the room is set up front at twice the raw pixel size plus
    // 4096: 150 x 150 gives 184096 bytes.
    std::vector<uint8_t> buffer(static_cast<size_t>(surface->w) * surface->h * 8 + 4096);
    SDL_RWops* const rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    if (rw == nullptr) return {};
    // The 0 keeps the stream open, because its position is read next to learn how many bytes were
    // written.
    const bool ok = IMG_SavePNG_RW(surface, rw, 0) == 0;
    const Sint64 size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    if (!ok || size <= 0) return {};
    buffer.resize(static_cast<size_t>(size));
    return buffer;
}

}  // namespace

// Faces 1 to 4 are female and 5 to 8 male, renumbered from 1: face 6 gives aMale2.png. Any other
// id, 0 included, gets the default picture.
std::string JUtility::getAvatarFile(const int nFaceId) {
    char path[64];
    if (nFaceId >= 1 && nFaceId <= 4) {
        std::snprintf(path, sizeof path, "res/headPic/aFemale%d.png", nFaceId);
    } else if (nFaceId >= 5 && nFaceId <= 8) {
        std::snprintf(path, sizeof path, "res/headPic/aMale%d.png", nFaceId - 4);
    } else {
        return "res/headPic/aDefault.png";
    }
    return path;
}

engine::TexturePtr JUtility::getAvatarTexure(const int nFaceId) {
    return engine::TextureCache::shared().get(getAvatarFile(nFaceId));
}

// Builds the round picture once and caches it as PNG bytes under "circle:" plus the source key. If
// a step fails the original texture comes back, so the caller still has something to draw; only a
// null input gives null.
engine::TexturePtr JUtility::getCircleAvatarTexture(const engine::TexturePtr& texture) {
    if (!texture) return nullptr;
    const std::string key = "circle:" + texture->key;
    if (engine::TexturePtr done = engine::TextureCache::shared().find(key)) {
        if (done->bytes) return done;
    }
    const engine::TexturePtr maskTexture = engine::TextureCache::shared().get(kCircleMask);
    const SurfacePtr source = Decode(*texture);
    const SurfacePtr mask = Decode(*maskTexture);
    if (!source || !mask || source->w <= 0) return texture;

    SurfacePtr round(
        SDL_CreateRGBSurfaceWithFormat(0, kCircleSize, kCircleSize, 32, SDL_PIXELFORMAT_RGBA32),
        SDL_FreeSurface);
    SurfacePtr scaledMask(
        SDL_CreateRGBSurfaceWithFormat(0, kCircleSize, kCircleSize, 32, SDL_PIXELFORMAT_RGBA32),
        SDL_FreeSurface);
    if (!round || !scaledMask) return texture;
    // The picture scaled by 150 / its width, centred; the mask stretched.
    const double scale = static_cast<double>(kCircleSize) / source->w;
    const int w = kCircleSize;
    const int h = static_cast<int>(source->h * scale + 0.5);
    // A 300 x 450 picture becomes 150 x 225 at y = -37, and SDL clips what sticks out. One of 300
    // x 200 becomes 150 x 100 at y = 25, with clear bands above and below.
    SDL_Rect to{0, (kCircleSize - h) / 2, w, h};
    // Copy pixels as they are. Blending onto the blank surfaces would darken half-transparent
    // colours.
    SDL_SetSurfaceBlendMode(source.get(), SDL_BLENDMODE_NONE);
    SDL_SetSurfaceBlendMode(mask.get(), SDL_BLENDMODE_NONE);
    SDL_FillRect(round.get(), nullptr, 0);
    SDL_BlitScaled(source.get(), nullptr, round.get(), &to);
    SDL_BlitScaled(mask.get(), nullptr, scaledMask.get(), nullptr);

    SDL_LockSurface(round.get());
    SDL_LockSurface(scaledMask.get());
    for (int y = 0; y < kCircleSize; ++y) {
        // Rows are stepped by pitch, in bytes, since SDL may pad them.
        auto* const out = static_cast<uint8_t*>(round->pixels) + y * round->pitch;
        const auto* const m =
            static_cast<const uint8_t*>(scaledMask->pixels) + y * scaledMask->pitch;
        for (int x = 0; x < kCircleSize; ++x) {
            // Picture and mask alpha multiply: 200 under a mask of 128 gives 100. A mask of 0
            // clears the pixel and 255 leaves it alone; colour is untouched.
            out[4 * x + 3] = static_cast<uint8_t>(out[4 * x + 3] * m[4 * x + 3] / 255);
        }
    }
    SDL_UnlockSurface(scaledMask.get());
    SDL_UnlockSurface(round.get());

    std::vector<uint8_t> png = EncodePng(round.get());
    if (png.empty()) return texture;
    engine::TexturePtr made = engine::TextureCache::shared().addFromBytes(key, std::move(png));
    return made ? made : texture;
}

// Only 1 means male; every other value gets the female picture.
engine::TexturePtr JUtility::getGenderTexture(const int nGender) {
    return engine::TextureCache::shared().get(nGender == 1 ? "res/public/sprMale.png"
                                                           : "res/public/sprFemale.png");
}

engine::TexturePtr JUtility::getIdentityTexure(const bool bLandlord) {
    return engine::TextureCache::shared().get(bLandlord ? "Game/sprGameLorder.png"
                                                        : "Game/sprGameFarmer.png");
}

// Levels 200 to 204 map to 1 to 5. Up to 202 the variant is a second digit, so 201 with variant 2
// gives title22.png; above that it is ignored, so 203 gives title4.png. Outside the range the
// result is empty.
std::string JUtility::getTitlePicture(const int nLevel, const int nVariant) {
    if (nLevel < 200 || nLevel > 204) return {};
    const int variant = nVariant == 1 ? 1 : 2;
    char path[64];
    if (nLevel > 202) {
        std::snprintf(path, sizeof path, "res/headPic/title%d.png", nLevel - 199);
    } else {
        std::snprintf(path, sizeof path, "res/headPic/title%d%d.png", nLevel - 199, variant);
    }
    return path;
}

// Returns null when the level has no picture; otherwise a half-size badge with three twinkling
// stars as children.
std::shared_ptr<engine::Sprite> JUtility::getTitleSprite(const int nLevel, const int nVariant) {
    const std::string picture = getTitlePicture(nLevel, nVariant);
    if (picture.empty()) return nullptr;
    struct Stars {
        int level;
        engine::Vec2 at[3];
    };
    // Star places for each level getTitlePicture accepts. Rows are found by level, so their order
    // is free, but a new level needs a row or its badge has no stars.
    static const Stars kStars[] = {
        {201, {{40, 25}, {98, 72}, {205, 40}}}, {202, {{30, 25}, {95, 75}, {203, 40}}},
        {203, {{18, 42}, {65, 53}, {195, 38}}}, {204, {{53, 53}, {116, 36}, {200, 20}}},
        {200, {{15, 76}, {60, 54}, {170, 23}}},
    };
    auto badge = engine::Sprite::create(picture);
    badge->setAnchor({0.5f, 0});
    badge->setScale(0.5f);
    for (const Stars& stars : kStars) {
        if (stars.level != nLevel) continue;
        for (int i = 0; i < 3; ++i) {
            auto star = engine::Sprite::create(kStar);
            star->setPosition(stars.at[i]);
            star->setScale(i == 0 ? 0.5f : 0.6f);
            std::vector<engine::ActionPtr> twinkle{engine::act::fadeOut(0.5f),
                                                   engine::act::fadeIn(0.5f)};
            // The pauses make the loops last 1.0, 1.2 and 1.1 seconds, so the stars drift out of
            // step instead of blinking together.
            if (i > 0) twinkle.push_back(engine::act::delay(i == 1 ? 0.2f : 0.1f));
            star->runAction(engine::act::forever(engine::act::sequence(std::move(twinkle))));
            badge->addChild(star);
        }
    }
    return badge;
}
