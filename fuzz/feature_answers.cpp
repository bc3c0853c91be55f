// The hall's feature screens fed arbitrary web answers, as the hall hands
// them over after its data store has read them. The first byte picks the
// action; when its high bit is set the rest is framed as that action's
// answer ({"action":…,"result":<second byte's low bit>,<rest>), otherwise it
// is the whole body. The next bytes of the input also tap what the screens
// show, so that the lists built from the answers are used. Checks that no
// count shown or kept goes below zero and that every screen stays usable.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Base/Clock.h"
#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Engine/AudioPlayer.h"
#include "Engine/Director.h"
#include "Engine/Layer.h"
#include "Engine/RecordingAudioBackend.h"
#include "Engine/Scene.h"
#include "Engine/Text.h"
#include "Global/GameConstantsData.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"
#include "Hall/Arena/ArenaEnterTipsScene.h"
#include "Hall/Arena/ArenaEntranceLayer.h"
#include "Hall/Bag/BagItemLayer.h"
#include "Hall/Bag/BagScene.h"
#include "Hall/Exchange/ExchangeItemLayer.h"
#include "Hall/Exchange/ExchangeShopScene.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/HallWindow/HallWindows.h"
#include "Hall/HallWindow/IHallWindowHost.h"
#include "Hall/Lottery/LotteryScene.h"
#include "Hall/Mail/MailItemLayer.h"
#include "Hall/Mail/MailScene.h"
#include "Hall/Task/TaskItemLayer.h"
#include "Hall/Task/TaskScene.h"
#include "Hall/Web/WebAnswer.h"

namespace {

// The first input byte selects a position in this list, so inserting or reordering names makes
// saved inputs exercise other actions.
constexpr const char* kActions[] = {
    "get_user_email",
    "update_user_email",
    "get_email_attach",
    "get_task_info",
    "get_task_prize",
    "refresh_task",
    "get_sign_info",
    "sign_in",
    "get_treasure_info",
    "get_spin_record",
    "get_my_spin_record",
    "run_spin",
    "user_prop_count",
    "useprop",
    "discardprop",
    "get_exchange_list",
    "get_change_record",
    "exchange",
    "get_rank_list",
    "get_selfinfo",
    "change_self_info",
    "change_avatar",
    "change_safe",
    "get_userinfo",
    "view_phone",
    "get_notice",
    "getnote",
    "feedback",
    "doExchangeActivationCode",
};
constexpr size_t kActionCount = sizeof kActions / sizeof kActions[0];

void Check(const bool condition) {
    if (!condition) std::abort();
}

// A hall that sends nothing: the screens' requests go nowhere.
class QuietHost : public engine::Layer, public IHallWindowHost {
public:
    void sendGetMyEmailListRequest(int) override {}
    void sendUpdateEmailStatusRequest(int, int) override {}
    void sendGetEmailAttachRequest(int) override {}
    void sendGetTaskInfoMsg() override {}
    void sendGetTaskPrizeMsg(int, int) override {}
    void sendRefreshTaskMsg(int, int) override {}
    void sendGetSignInfoMsg() override {}
    void sendUserSignInMsg() override {}
    void sendGetTreasureMsg() override {}
    void sendGetVipInfoRequest() override {}
    void sendGetLotteryInfoMsg(bool) override {}
    void sendUserLotteryDrawMsg(int) override {}
    void sendGetPropRequest() override {}
    void sendUsePropRequest(int) override {}
    void sendDiscardPropRequest(int) override {}
    void sendGetExchangeListRequest(int) override {}
    void sendExchangeGoodsRequest(int, const std::string&, const std::string&) override {}
    void sendGetExchangeRecordRequest() override {}
    void sendExchangdeCodeMsg(const std::string&) override {}
    void sendGetRankingListMsg(int, int, int, int, int) override {}
    void sendJoinMatchRequest(int) override {}
    void sendGetSelfUserInfoMsg() override {}
    void sendChangeSelfInfoMsg(int, const std::string&, const std::string&) override {}
    void sendChangeSelfAvatarMsg(int) override {}
    void sendChangeSafeRequest(const std::string&, const std::string&,
                               const std::string&) override {}
    void sendGetUserInfoRequest(int) override {}
    void sendViewPhoneRequest(int) override {}
    void sendGetBroadcastMsg() override {}
    void sendGetGameNoteMsg() override {}
    void sendFeedbackMsg(const std::string&, const std::string&) override {}
    // A screen that asks for another window gets null back, so it has to cope with a hall that
    // opens nothing.
    engine::Node* openHallWindow(int, int) override { return nullptr; }
    void openShop(bool) override {}
    void doHallExchangeEvent(int) override {}
    void doBuyPropByMoneyEvent(const std::string&, const std::string&, int) override {}
    void doGoToPlayGame() override {}
    void doUpdateUserGold() override {}
    void doUpdateUserInfo() override {}
    void doGoBackToLoginScene() override {}
};

// The state that lives on from input to input. The windows are shared with the host's tree, so a
// screen that closes itself stays valid here and is recognised by its missing parent.
struct World {
    std::shared_ptr<QuietHost> host;
    std::vector<std::shared_ptr<HallWindow>> windows;
    int inputs = 0;
};

// A null window is skipped. The window gets a bare pointer to the host before it joins the tree,
// so the host has to outlive it; World holds both and is never freed.
void Attach(World& world, std::shared_ptr<HallWindow> window) {
    if (!window) return;
    window->setHost(world.host.get());
    world.host->addChild(window);
    world.windows.push_back(std::move(window));
}

// Detaches the old screens before dropping them, then builds a new set, so calling it again
// replaces the screens instead of stacking them. It advances the director, which therefore needs
// its scene running first.
void OpenAll(World& world) {
    for (const auto& window : world.windows) window->removeFromParent();
    world.windows.clear();
    for (const int tag :
         {kHallWindowMail, kHallWindowTask, kHallWindowSignIn, kHallWindowLottery, kHallWindowBag,
          kHallWindowExchange, kHallWindowUserInfo, kHallWindowChangeAvatar, kHallWindowFriend,
          kHallWindowNotice, kHallWindowHelp, kHallWindowSettings, kHallWindowSubMenu,
          kHallWindowGuide})
        Attach(world, HallWindows::create(tag, 2));
    Attach(world, HallWindows::create(kHallWindowNotice, 1));
    Attach(world, HallWindows::create(kHallWindowHelp, 1));
    Attach(world, HallWindows::createArenaEntrance(7));
    Attach(world, HallWindows::createArenaTips([](int) {}));
    // Everything slides in and asks for its data.
    for (int i = 0; i < 4; ++i) engine::Director::instance().frame(0.25f);
    // The cast gives null when no such entrance is found, and the prize record is then not opened.
    // The frames above add up to one second, so the entrance has had time to come in.
    if (auto* const entrance =
            dynamic_cast<ArenaEntranceLayer*>(world.host->childByName(kArenaEntranceName)))
        entrance->openPrizeRecord();
}

World& Setup() {
    // Runs the whole set-up once, on the first input that is long enough, and keeps the world on
    // the heap with no destructor at exit. Later inputs meet the screens and stores as earlier
    // ones left them, so a failure can depend on the inputs before it.
    static World* const world = [] {
        base::Log::SetLevel(base::LogLevel::Off);
        base::Clock::UseManual(0, 1'780'000'000);
        base::SettingsStore::SetSharedPath("/tmp/zevad-fuzz-features.txt");
        base::FileUtils::SetSearchPaths({ZEVAD_SOURCE_DIR, std::string(ZEVAD_SOURCE_DIR) + "/res"});
        SoundMgr::useSharedPlayer(std::make_shared<engine::AudioPlayer>(
            std::make_unique<engine::RecordingAudioBackend>(
                std::make_shared<engine::RecordingAudioBackend::Record>()),
            [](const std::string&) { return std::string(); }));
        GameConstantsData::getInstance()->initConstatnsData();
        auto* w = new World;
        auto scene = engine::Scene::create();
        scene->setTag(kTagLobbyScene);
        w->host = std::make_shared<QuietHost>();
        // The host carries the same tag as its scene, and both are in place and running before
        // OpenAll, which hangs the windows on the host and advances frames.
        scene->addChild(w->host, 0, kTagLobbyScene);
        engine::Director::instance().runWithScene(scene);
        engine::Director::instance().frame(0);
        OpenAll(*w);
        return w;
    }();
    return *world;
}

// Taps the screens' own lists the way a player would.
void Touch(World& world, const uint8_t choice) {
    for (const auto& window : world.windows) {
        if (window->parent() == nullptr) continue;
        if (auto* const mail = dynamic_cast<MailScene*>(window.get())) {
            // An empty list has to be skipped, since the remainder by its size would divide by
            // zero.
            if (!mail->items().empty())
                mail->openOneMail(*mail->items()[choice % mail->items().size()], 1 + choice % 3);
        } else if (auto* const tasks = dynamic_cast<TaskScene*>(window.get())) {
            if (!tasks->items().empty())
                tasks->taskClick(*tasks->items()[choice % tasks->items().size()], 1 + choice % 2);
        } else if (auto* const bag = dynamic_cast<BagScene*>(window.get())) {
            if (!bag->cards().empty()) {
                for (const BagItemLayer* card : bag->cards()) Check(card->count() >= 0);
                bag->itemClicked(*bag->cards()[choice % bag->cards().size()], 1 + choice % 2);
            }
        } else if (auto* const shop = dynamic_cast<ExchangeShopScene*>(window.get())) {
            for (const ExchangeItemLayer* card : shop->cards()) Check(card->offer().nStore >= 0);
            shop->setShowType(choice % 3);
        } else if (auto* const lottery = dynamic_cast<LotteryScene*>(window.get())) {
            Check(lottery->undelivered() >= 0);
            lottery->chooseCount(LotteryScene::kSpinCounts[choice % 6]);
        }
        // Every answer has ended the wait, one way or another.
        window->removeWaitingCover();
    }
}

// Runs after the eight frames that follow an answer, so it judges the labels as they stand four
// seconds later and not in the middle of the first change.
void CheckCounts(const World& world) {
    HallDataManager& store = *HallDataManager::getInstance();
    for (const tagPropCell& cell : store.getMyPropVec()) Check(cell.nCount > 0);
    // The gold text sits in a fixed buffer; a zero in its last byte means that reading it as a
    // string stops inside the buffer even when the text fills it.
    Check(g_pszUserGold[sizeof g_pszUserGold - 1] == '\0');
    // No count the screens show starts with a minus sign.
    for (const auto& window : world.windows) {
        for (const char* name : {"txtCoin", "txtDiamond", "txtEgg", "txtPhone", "txtGold",
                                 "txtGoodCount", "txtNum", "txtRewardTicket"}) {
            const auto* text = window->findDeep<engine::Text>(name);
            if (text != nullptr) Check(text->text().empty() || text->text()[0] != '-');
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes 0 to 2 are controls, for the action, the result and the taps. An input of exactly
    // three bytes is still run, with nothing after the frame.
    if (size < 3) return 0;
    World& world = Setup();
    const uint8_t pick = data[0];
    // The high bit is masked off before the remainder: 0x83 gives index 3, get_task_info, and 0x7f
    // gives 127 % 29 = 11, run_spin.
    const char* const action = kActions[(pick & 0x7f) % kActionCount];
    std::string body;
    if (pick & 0x80) {
        // The object is left open after the comma, so the input has to bring the remaining fields
        // and the closing brace. For the bytes 0x83 and 0x01 the body starts
        // {"action":"get_task_info","result":1, and goes on with the fourth byte.
        body = std::string(R"({"action":")") + action + R"(","result":)" +
               ((data[1] & 1) != 0 ? "1" : "0") + ",";
    }
    body.append(reinterpret_cast<const char*>(data + 3), size - 3);
    const auto answer = WebAnswer::Parse(body);
    if (answer == nullptr) return 0;

    HallDataManager::getInstance()->readAnswer(*answer);
    for (const auto& window : world.windows)
        if (window->parent() != nullptr) window->onHallAnswer(*answer);
    Touch(world, data[2]);
    // Let everything that the answer started finish: wheels, texts, showers.
    for (int i = 0; i < 8; ++i) engine::Director::instance().frame(0.5f);
    CheckCounts(world);
    // Answers and taps may close screens, so a full set is opened again after 500 parsed inputs;
    // otherwise later inputs could reach fewer and fewer of them.
    if (++world.inputs % 500 == 0) OpenAll(world);
    return 0;
}
