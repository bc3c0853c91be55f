// Arbitrary room and game records fed to a live table scene (scene, table
// layer, card views), with taps on the screen and time passing between them,
// online (GBK texts) or offline.
//
// Input: [flags] then records [kind][sub lo][sub hi][length][bytes...][frames].
// flags bit 0: online; bit 1: the player is seated first (chair from bits 2-3).
// kind picks a main command of the room (or, above them, a tap at two bytes).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Clock.h"
#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Engine/AudioPlayer.h"
#include "Engine/Director.h"
#include "Engine/RecordingAudioBackend.h"
#include "Engine/TextureCache.h"
#include "Game/Table/GameTableLayer.h"
#include "Game/Table/GameTableScene.h"
#include "Global/AppGlobals.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"
#include "Hall/HallGlobals.h"
#include "Network/GameSocket.h"
#include "Network/RoomPacket.h"

namespace {

// Stands in for the network: connecting does nothing, and every send reports success while the
// bytes are dropped. The using line keeps the base class's other send_data overloads visible,
// which the override would hide.
class NullSocket : public GameSocket {
public:
    int call_socket(const char*, int) override { return 0; }
    bool send_data(uint16_t, uint16_t, const void*, uint16_t) override { return true; }
    using GameSocket::send_data;
};

// 100 fills three of the eleven places, so game records come up more often than any other main
// command.
constexpr uint16_t kMains[] = {1, 2, 3, 4, 6, 10, 100, 100, 100, 101, 102};

// Finds the table scene afresh through the director, as a child that carries the same tag as its
// parent. Null when nothing is running or another scene has taken over.
GameTableScene* Live() {
    engine::Node* const scene = engine::Director::instance().runningScene();
    if (scene == nullptr || scene->tag() != kTagGameTableScene) return nullptr;
    return dynamic_cast<GameTableScene*>(scene->childByTag(kTagGameTableScene));
}

// The clock and the frame both move by a tenth of a second, so timers and animations stay in step.
void Frames(const int n) {
    for (int i = 0; i < n; ++i) {
        base::Clock::AdvanceMs(100);
        engine::Director::instance().frame(0.1f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    base::Log::SetLevel(base::LogLevel::Off);
    base::Clock::UseManual();
    // The source root is whatever precedes the last "/fuzz/" in this file's path:
    // "/x/fuzz/table_scene.cpp" gives "/x". The resource folders are found only if the compiler
    // was given a path containing that part.
    const std::string here = __FILE__;
    const std::string source = here.substr(0, here.rfind("/fuzz/"));
    base::FileUtils::SetSearchPaths({source + "/build/fuzz/res-gen", source + "/res"});
    base::SettingsStore::SetSharedPath("/tmp/zevad-fuzz-table-settings.txt");
    auto record = std::make_shared<engine::RecordingAudioBackend::Record>();
    SoundMgr::useSharedPlayer(std::make_shared<engine::AudioPlayer>(
        std::make_unique<engine::RecordingAudioBackend>(record)));
    // Set before any scene exists, so that each socket made through the factory is a NullSocket
    // and leaving the table does nothing.
    GameTableScene::setSocketFactory([](bool) { return std::make_unique<NullSocket>(); });
    GameTableScene::setLeaveHandler([](int) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    // State lives in globals that outlast a run. They are reset first, and the mode and user ID
    // are written afterwards so that the reset does not wipe them.
    ResetAppGlobals();
    ResetHallGlobals();
    g_bIsOfflineMode = (flags & 1) == 0;
    SetHallText(g_pszUserID, "7");
    engine::Director& director = engine::Director::instance();
    director.reset();
    director.runWithScene(GameTableScene::scene());
    // Up to four frames, each followed by a wait for texture loads, until the table layer exists.
    // If it still does not, the input is given up.
    for (int i = 0; i < 4 && (Live() == nullptr || Live()->tableLayer() == nullptr); ++i) {
        Frames(1);
        engine::TextureCache::shared().waitForLoads();
    }
    GameTableScene* scene = Live();
    if (scene == nullptr || scene->tableLayer() == nullptr) return 0;
    // Logs on and seats user 7, the same ID as in g_pszUserID, so the scene meets its own player.
    // Flags 0x0A give chair 2; the two bits can also give 3.
    if (flags & 2) {
        const CMD_GR_LogonSuccess ok{7};
        scene->onSocketEvent(1, 100, nullptr, &ok, sizeof ok);
        const CMD_GR_UserStatus seated{7, 3, static_cast<uint16_t>((flags >> 2) & 3), 5};
        scene->onSocketEvent(2, 101, nullptr, &seated, sizeof seated);
    }
    size_t pos = 1;
    std::vector<uint8_t> body;
    // A record or a tap may have replaced the scene, so the pointer is fetched again for each
    // record and never carried over. Once the table is gone, the rest of the input is dropped.
    while (pos + 4 <= size && (scene = Live()) != nullptr) {
        const uint8_t kind = data[pos];
        const uint16_t sub = static_cast<uint16_t>(data[pos + 1] | data[pos + 2] << 8);
        const size_t len = data[pos + 3];
        pos += 4;
        const size_t n = len <= size - pos ? len : size - pos;
        body.assign(data + pos, data + pos + n);
        pos += n;
        // The frame count follows the body and may be missing at the end of the input, in which
        // case no time passes.
        const int frames = pos < size ? data[pos++] % 8 : 0;
        // Eleven commands times 20 makes 220: kinds 0 to 219 are records and the rest are taps.
        // Kind 17 has remainder 6, which picks main command 100.
        if (kind < sizeof kMains / sizeof kMains[0] * 20) {
            const uint16_t main = kMains[kind % (sizeof kMains / sizeof kMains[0])];
            // Game subs cluster around the real ones; others are taken as they come.
            const uint16_t s = main == 100 ? static_cast<uint16_t>(100 + sub % 20) : sub;
            // For main command 100 the sub stays within 100 to 119, so 25 becomes 105. An empty
            // body is passed as a null pointer with size zero.
            scene->onSocketEvent(main, s, nullptr, body.empty() ? nullptr : body.data(),
                                 static_cast<uint16_t>(body.size()));
        } else if (body.size() >= 2) {
            // Scales a byte to a screen position, from 0 up to 1275 across and 816 along the other
            // axis. A body shorter than two bytes makes no tap, but its frames still run.
            director.tap({body[0] * 5.0f, body[1] * 3.2f});
        }
        Frames(frames);
    }
    director.reset();
    return 0;
}
