// artgen: draws the pictures the game names, so that a build shows a card table
// and not placeholders. Each drawing file registers its step (ArtKit.h); this
// program runs them all into --out.
// Frame sheet description: {"texture": "sprGameCard.png", "frames": {"name": [x, y, w, h]}}
// with x, y the top-left corner in the texture's pixels (y down), texture path
// relative to the description's folder.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <string>

#include "ArtKit.h"

int main(int argc, char** argv) {
    fs::path out = "res-gen";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--help") {
            std::printf("artgen --out DIR   draws the game's pictures into DIR\n");
            return 0;
        } else {
            std::fprintf(stderr, "artgen: unknown argument %s (try --help)\n", arg.c_str());
            return 2;
        }
    }
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "artgen: SDL start failed: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    bool ok = true;
    {
        Fonts fonts;
        for (const auto& [name, draw] : RegisteredArt()) {
            if (!draw(fonts, out)) {
                std::fprintf(stderr, "artgen: step %s failed\n", name);
                ok = false;
            }
        }
    }
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
    return ok ? 0 : 1;
}
