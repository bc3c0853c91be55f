// The hall's answer handlers fed arbitrary bytes: a live lobby scene (with
// its shop and a stand-in for every other hall screen open) takes each input
// as the body of one web answer, or as a payment result from the host, and
// runs a few frames after it. The first byte picks the action; with its high
// bit set the rest is framed as that action's successful answer
// ({"action":…,"result":1,<rest>), otherwise it is the whole body. The second
// byte sets the player's gold, VIP state and the panel shown. Checks that the
// hall survives, its globals stay terminated and its lists bounded.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Base/Clock.h"
#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Engine/AudioPlayer.h"
#include "Engine/Director.h"
#include "Engine/RecordingAudioBackend.h"
#include "Game/Table/GameTableScene.h"
#include "Global/AppGlobals.h"
#include "Global/GameConstantsData.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/Lobby/LobbyScene.h"
#include "Hall/Lobby/LobbyWindows.h"
#include "Hall/Web/WebRecords.h"
#include "Network/GameSocket.h"

namespace {

constexpr const char* kActions[] = {
    "get_selfinfo",      "get_treasure_info", "get_vip_info",    "get_sign_info",
    "sign_in",           "getnote",           "get_user_email",  "update_user_email",
    "get_email_attach",  "get_servers",       "get_match_list",  "get_server_ip",
    "quick_start_game",  "continue_match",    "get_educate_ip",  "join_match",
    "get_running_match", "finish_match",      "getServerTime",   "GetNotificationClientConfig",
    "get_task_info",     "get_gift_bag",      "diamondbuy",      "change_self_info",
    "change_avatar",     "gift_bag_info",     "user_prop_count", "get_tips",
    "get_notice",        "get_rank_list",     "payment",
};
constexpr size_t kActionCount = sizeof kActions / sizeof kActions[0];

void Check(const bool condition) {
    if (!condition) std::abort();
}

template <size_t N>
void CheckTerminated(const char (&field)[N]) {
    Check(std::memchr(field, '\0', N) != nullptr);
}

// A table socket that reaches no server.
class NoSocket : public GameSocket {
public:
    int call_socket(const char*, int) override { return -2; }
    bool send_data(uint16_t, uint16_t, const void*, uint16_t) override { return false; }
    using GameSocket::send_data;
};

class StandIn : public engine::Node, public ILobbyWindow {
public:
    bool onLobbyAnswer(const WebAnswer&) override { return true; }
};

void Setup() {
    base::Log::SetSink([](base::LogLevel, const std::string&) {});
    base::Clock::UseManual();
    base::FileUtils::SetSearchPaths(
        {std::string(ZEVAD_SOURCE_DIR) + "/res", std::string(ZEVAD_SOURCE_DIR)});
    base::SettingsStore::SetSharedPath("/dev/null");
    SoundMgr::useSharedPlayer(std::make_shared<engine::AudioPlayer>(
        std::make_unique<engine::RecordingAudioBackend>(
            std::make_shared<engine::RecordingAudioBackend::Record>()),
        [](const std::string& name) { return name; }));
    ResetAppGlobals();
    ResetHallGlobals();
    g_szHomePage[0] = '\0';  // nothing is sent: every answer comes from the input
    GameConstantsData::getInstance()->initConstatnsData();
    GameTableScene::setSocketFactory([](bool) { return std::make_unique<NoSocket>(); });
    LobbyScene::setLoginSceneFactory([] { return LobbyScene::scene(0); });
    for (const int tag : {kWindowSignIn, kWindowMail, kWindowTask, kWindowGiftBag, kWindowFriend,
                          kWindowArenaEntrance, kWindowArenaTips, kWindowArenaRoundEnd})
        LobbyWindows::setOpener(
            tag, [](LobbyScene&, const LobbyWindowArgs&) { return std::make_shared<StandIn>(); });
}

LobbyScene* RunningLobby() {
    engine::Node* const scene = engine::Director::instance().runningScene();
    if (scene == nullptr || scene->tag() != kTagLobbyScene) return nullptr;
    return dynamic_cast<LobbyScene*>(scene->childByTag(kTagLobbyScene));
}

LobbyScene* Lobby() {
    engine::Director& director = engine::Director::instance();
    if (LobbyScene* lobby = RunningLobby()) return lobby;
    director.reset();
    director.runWithScene(LobbyScene::scene(0));
    director.frame(0);
    LobbyScene* const lobby = RunningLobby();
    lobby->openShop(false);
    for (const int tag : {kWindowSignIn, kWindowGiftBag, kWindowFriend, kWindowArenaTips})
        lobby->openWindow(tag);
    return lobby;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, const size_t size) {
    static const bool ready = (Setup(), true);
    (void)ready;
    if (size < 2) return 0;
    LobbyScene* const lobby = Lobby();
    const std::string action = kActions[(data[0] & 0x7F) % kActionCount];
    const uint8_t scenario = data[1];
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string body =
        (data[0] & 0x80) != 0 ? R"({"action":")" + action + R"(","result":1,)" + rest : rest;

    HallDataManager& store = *HallDataManager::getInstance();
    const int64_t golds[] = {0, 500, 52000, 150000, INT64_MAX, -1, 1000, 20000};
    store.getMyTreasure().lGold = golds[scenario & 7];
    store.getMyAccountInfo().nMemberOrder = (scenario & 8) != 0 ? 1 : 0;
    const int statuses[] = {-1, 1, 2, 3, 5, 6, 7, 1};
    g_nCurrentRoomStatus = statuses[(scenario >> 4) & 7];

    if (action == "payment") {
        lobby->onEventPaymentResult(1, 0, (scenario & 0x80) != 0 ? 2 : 0, rest.c_str());
    } else {
        engine::HttpResponse response;
        response.tag = action;
        response.succeeded = true;
        response.status = 200;
        response.body = body;
        lobby->onHttpRequestCompleted(nullptr, response);
    }
    engine::Director& director = engine::Director::instance();
    for (int i = 0; i < 4; ++i) director.frame(0.5f);
    // A table the answer entered goes back to the hall.
    if (RunningLobby() == nullptr && director.runningScene() != nullptr &&
        director.runningScene()->tag() == kTagGameTableScene) {
        director.popScene();
        director.frame(0);
    }

    CheckTerminated(g_pszIP);
    CheckTerminated(g_pszPort);
    CheckTerminated(g_pszUserGold);
    CheckTerminated(g_pszMemberOrder);
    Check(store.getGameRoomInfo().size() <= WebLimits::kMaxRooms);
    Check(store.getArenaRoomInfo().size() <= WebLimits::kMaxRooms);
    Check(store.getRollNotice().size() <= WebLimits::kMaxListItems);
    return 0;
}
