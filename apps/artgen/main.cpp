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
#include "Base/CommandLine.h"

int main(int argc, char** argv) {
    std::string outDir = "res-gen";
    base::CommandLine line("zevad-artgen", "[OPTIONS]",
                           "Draws the game's pictures (card frames, digits, buttons, tables).");
    line.Text("--out", "DIR", "the folder the pictures go to (default res-gen)", outDir)
        .ExitCodes({{0, "every picture was drawn"},
                    {1, "a picture could not be drawn or written"},
                    {2, "bad arguments"}});
    if (int nExit = 0; !line.Read(argc, argv, nExit)) return nExit;
    const fs::path out = outDir;
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "zevad-artgen: SDL start failed: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    bool ok = true;
    {
        Fonts fonts;
        for (const auto& [name, draw] : RegisteredArt()) {
            if (!draw(fonts, out)) {
                std::fprintf(stderr, "zevad-artgen: step %s failed\n", name);
                ok = false;
            }
        }
    }
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
    return ok ? 0 : 1;
}
