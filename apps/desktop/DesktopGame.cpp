/*
 * Chooses the opening scene from the options: a server comes before an offline room, and with
 * neither the room choice opens. The globals are filled before the table scene is created, because
 * the table reads them.
 */
#include "DesktopGame.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Game/Table/GameTableScene.h"
#include "Global/AppGlobals.h"
#include "Hall/HallGlobals.h"
#include "Hall/SingleScene.h"
#include "Server/CSingleManager.h"

namespace desktop {
namespace {

// A digest for this run: a dropped connection's hand is given back only to
// the same user id with the same digest.
std::string RunDigest() {
    unsigned char bytes[16] = {};
    std::ifstream random("/dev/urandom", std::ios::binary);
    random.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    std::string hex;
    // Two hex digits and the terminator; 16 bytes become 32 characters.
    char two[3];
    for (const unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

}  // namespace

engine::NodePtr FirstScene(const DesktopOptions& options) {
    // Seeded before any scene is made, so that draws from this generator repeat for the same seed.
    srand48(options.seed);
    if (!options.server.empty()) {
        g_bIsOfflineMode = false;
        // Splits at the last colon and relies on the option parser having refused a text without
        // one.
        const size_t colon = options.server.rfind(':');
        SetHallText(g_pszIP, options.server.substr(0, colon).c_str());
        SetHallText(g_pszPort, options.server.substr(colon + 1).c_str());
        SetHallText(g_pszUserID, std::to_string(options.user).c_str());
        SetHallText(g_pszUserPassword, RunDigest().c_str());
        g_nCurrentServerType = 0;
        g_nCurrentGameKind = 0;
        return GameTableScene::scene();
    }
    if (options.room >= 0) {
        g_bIsOfflineMode = true;
        g_nCurrentGameKind = options.room;
        g_nCurrentServerType = kServerTypeOffline;
        return GameTableScene::scene();
    }
    return SingleScene::scene();
}

}  // namespace desktop
