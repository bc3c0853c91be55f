/*
 * Checks the gateway through which Lua scripts reach the lobby, the hall data and the payment
 * calls. The fixture installs a recording lobby, resets the shared hall store and registers the
 * bindings; eval then runs one Lua expression and returns its value as text. Tests compare the
 * lobby's recorded calls, the hall data and the number of payments. Payments also need a running
 * scene, since they wait for the player's answer in a dialog.
 */
#include <string>
#include <vector>

#include "Base/Clock.h"
#include "Base/FileUtils.h"
#include "Engine/Button.h"
#include "Engine/EngineFixture.h"
#include "Engine/LuaStack.h"
#include "Engine/ScriptEngine.h"
#include "Global/GamePayment.h"
#include "Global/IHostApplication.h"
#include "Global/ILobbyScriptSink.h"
#include "Global/LuaBindings.h"
#include "Global/LuaInteractionManager.h"
#include "Global/QuestionScene.h"
#include "Global/SceneTags.h"
#include "Hall/HallDataManager.h"

using namespace engine;

namespace {

// Writes each action as a short text with its arguments, in call order, so that a test can compare
// a whole sequence at once. The query lobbyNode is not recorded.
class Lobby : public ILobbyScriptSink {
public:
    std::vector<std::string> calls;
    std::shared_ptr<Node> node = Node::create();
    Node* lobbyNode() override { return node.get(); }
    void openShop() override { calls.push_back("shop"); }
    void quickStartGame() override { calls.push_back("quick"); }
    void requestSelfInfo() override { calls.push_back("selfinfo"); }
    void redrawUserHead() override { calls.push_back("head"); }
    void buyWithDiamonds(const int id) override {
        calls.push_back("diamond " + std::to_string(id));
    }
    void requestGiftBag() override { calls.push_back("giftbag"); }
    void showTip(const std::string& text, const Vec2 at) override {
        calls.push_back("tip " + text + " " + std::to_string(int(at.x)) + "," +
                        std::to_string(int(at.y)));
    }
};

// Reports success without paying and counts the calls, which shows whether a payment got past the
// dialog.
class PayingHost : public IHostApplication {
public:
    int smsPays = 0;
    bool SDKSmsPay(int, int, int, int, int) override {
        ++smsPays;
        return true;
    }
};

class Gateway : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        base::FileUtils::SetWritablePath((m_dir / "writable").string() + "/");
        base::FileUtils::AddSearchPath(std::string(ZEVAD_SOURCE_DIR) + "/res");
        // The hall store is a singleton that outlives the test, so data from an earlier test must
        // be cleared.
        HallDataManager::getInstance()->reset();
        // The manager gets the address of a fixture member, so TearDown takes it back before the
        // fixture is destroyed.
        LuaInteractionManager::getInstance()->setLobby(&lobby);
        ScriptEngine::setStack(std::make_unique<LuaStack>());
        RegisterGameBindings(*ScriptEngine::stack());
    }
    void TearDown() override {
        LuaInteractionManager::getInstance()->setLobby(nullptr);
        HostApplication::install(nullptr);
        ScriptEngine::reset();
        EngineTest::TearDown();
    }
    // The inner parentheses cut the expression to exactly one value. A method that returns nothing
    // thus gives the text "nil", where a bare tostring() would raise an error.
    std::string eval(const std::string& expression) {
        LuaStack& stack = *ScriptEngine::stack();
        EXPECT_TRUE(
            stack.executeString("local m = LuaInteractionManager:getInstance() out = "
                                "tostring((" +
                                expression + "))"))
            << stack.lastError();
        return stack.globalString("out");
    }
    Lobby lobby;
};

}  // namespace

TEST_F(Gateway, TheLobbysActionsByKind) {
    // Seven kinds lead to five calls, so at least two of them must leave the lobby alone.
    for (const int kind : {1, 2, 3, 4, 5, 6, 0})
        eval("m:rankOperate(" + std::to_string(kind) + ")");
    EXPECT_EQ(lobby.calls, (std::vector<std::string>{"quick", "quick", "shop", "shop", "quick"}));
    lobby.calls.clear();
    eval("m:activityOperate(2, 0)");
    eval("m:activityOperate(5, 0)");
    eval("m:activityOperate(6, 0)");
    eval("m:changeInfoSuccess()");
    eval("m:changeAvatarSuccess(7)");
    EXPECT_EQ(lobby.calls,
              (std::vector<std::string>{"quick", "shop", "giftbag", "selfinfo", "head"}));
    // The new avatar is stored in the hall data as well as redrawn.
    EXPECT_EQ(HallDataManager::getInstance()->getMyHallInfo().nFaceID, 7);

    // Without a lobby nothing happens.
    LuaInteractionManager::getInstance()->setLobby(nullptr);
    lobby.calls.clear();
    eval("m:rankOperate(3)");
    EXPECT_TRUE(lobby.calls.empty());
}

TEST_F(Gateway, GiftBagsAlreadyBoughtTodayAreNotPaidForAgain) {
    struct Case {
        int flag;
        int activity;
        const char* tip;
    };
    // The flag is a set of bits: 4 marks the first gift bag as bought and 8 the second. 12 holds
    // both, and the activity asked for still decides which tip is shown.
    const Case cases[] = {
        {4, 1, LuaInteractionManager::kBoughtSurprise},
        {8, 2, LuaInteractionManager::kBoughtRich},
        {12, 1, LuaInteractionManager::kBoughtSurprise},
    };
    for (const Case& c : cases) {
        lobby.calls.clear();
        HallDataManager::getInstance()->getMyHallInfo().nGiftBagFlag = c.flag;
        eval("m:activityOperate(7, " + std::to_string(c.activity) + ")");
        // Exactly one call means that no purchase was started beside the tip.
        ASSERT_EQ(lobby.calls.size(), 1u) << c.flag;
        EXPECT_EQ(lobby.calls[0], std::string("tip ") + c.tip + " 640,645");
    }
}

TEST_F(Gateway, ItsReadersAnswerFromTheHallStore) {
    HallDataManager& hall = *HallDataManager::getInstance();
    hall.getMyTreasure().lGold = 12345;
    hall.getMyTreasure().lDiamond = 67;
    EXPECT_EQ(eval("m:getTreasure(1)"), "12345");
    EXPECT_EQ(eval("m:getTreasure(2)"), "67");
    // An unknown kind of treasure gives an empty text, not a zero.
    EXPECT_EQ(eval("m:getTreasure(3)"), "");
    // The two low bits choose the answer: none gives 1, bit 1 gives 2, and bit 2 gives 3 whether
    // or not bit 1 is set.
    for (const auto& [flag, shown] : {std::pair{0, "1"}, {1, "2"}, {2, "3"}, {3, "3"}}) {
        hall.getMyHallInfo().nGiftBagFlag = flag;
        EXPECT_EQ(eval("m:isShowFirstGift()"), shown) << flag;
    }
    EXPECT_EQ(eval("m:getRewardIcon(3)"), "res/Hall/rank/rankIcon2.png");

    struct Reward {
        const char* text;
        const char* json;
    };
    // The text holds id:count pairs split by commas. A part without a colon, with an id that is no
    // number or with no count is dropped while good pairs stay, so "1:2,bad,x:3,4:" keeps only the
    // first. Ids and counts remain strings in the JSON.
    const Reward rewards[] = {
        {"1:20,3:5", R"([{"propId":"1","propNum":"20"},{"propId":"3","propNum":"5"}])"},
        {"7", "[]"},
        {"1:2,bad,x:3,4:", R"([{"propId":"1","propNum":"2"}])"},
        {"", "[]"},
    };
    for (const Reward& r : rewards)
        EXPECT_EQ(LuaInteractionManager::getActivityReward(r.text), r.json) << r.text;
    // Position 0 means the text starts with the month. The moment falls on 14 or 15 November in
    // every time zone, so the check does not depend on the local one.
    EXPECT_EQ(LuaInteractionManager::getActivityTime("1700000000").find("2023年11月"), 0u);
    EXPECT_EQ(LuaInteractionManager::getActivityTime("soon"), "");
}

TEST_F(Gateway, AnActivityWindowThatEndedIsNoLongerOpen) {
    const int64_t now = base::Clock::UnixTime();
    LoginAnswer login;
    // The window opened 100 seconds ago and closes in one second. Moving the clock on by 2000 ms
    // passes its end without a real wait.
    login.activities = {{9, now - 100, now + 1}};
    HallDataManager::getInstance()->applyLogin(login);
    EXPECT_NE(eval("m:getActivityOnInfo()"), "nil");
    EXPECT_EQ(eval("m:isExistActivity(9)"), "true");
    base::Clock::AdvanceMs(2000);
    EXPECT_EQ(eval("m:getActivityOnInfo()"), "nil");
}

TEST_F(Gateway, ScriptsPayOnlyAfterThePlayersOk) {
    auto host = std::make_shared<PayingHost>();
    HostApplication::install(host);
    auto scene = Scene::create();
    director().runWithScene(scene);
    step(0);
    // "true" comes back while the question is still open; the host has not been asked to pay yet.
    EXPECT_EQ(eval("JUtility.SmsPay(1001, 6, 0, 12)"), "true");
    auto* dialog = dynamic_cast<QuestionScene*>(scene->childByTag(kTagQuestionDialog));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(host->smsPays, 0);
    director().tap(dialog->cancelButton()->worldBox().center());
    EXPECT_EQ(host->smsPays, 0);

    eval("JUtility.SmsPay(1001, 6, 0, 12)");
    // The second call puts up its own dialog, so it is looked up again; the earlier pointer
    // belongs to the one already answered.
    dialog = dynamic_cast<QuestionScene*>(scene->childByTag(kTagQuestionDialog));
    ASSERT_NE(dialog, nullptr);
    director().tap(dialog->okButton()->worldBox().center());
    // One payment in total: the cancelled question added none.
    EXPECT_EQ(host->smsPays, 1);

    // Diamonds too: the activity's buy waits for the answer.
    lobby.calls.clear();
    eval("m:activityOperate(3, 1)");
    EXPECT_TRUE(lobby.calls.empty());
    EXPECT_NE(scene->childByTag(kTagQuestionDialog), nullptr);
}
