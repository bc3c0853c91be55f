// Bitmap font files from untrusted bytes (a downloaded resource): reading
// must refuse or succeed cleanly, and a font that is read lays out and draws
// any text, its own bytes included, without a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Engine/BitmapFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto font = engine::BitmapFont::parse(bytes, "fonts/fuzz.fnt", &error);
    if (font == nullptr) return 0;
    for (const engine::HAlign align :
         {engine::HAlign::Left, engine::HAlign::Center, engine::HAlign::Right}) {
        const engine::BitmapTextLayout a = engine::LayOutBitmapText(*font, "+120\n-35 AV", align);
        const engine::BitmapTextLayout b =
            engine::LayOutBitmapText(*font, bytes.substr(0, 512), align);
        if (a.size.width < 0 || b.size.height < 0) __builtin_trap();
        for (const auto& q : b.quads)
            if (q.page < 0 || static_cast<size_t>(q.page) >= font->pages().size()) __builtin_trap();
    }
    return 0;
}
