/*
 * Loads the game's src/main.lua into a new Lua stack and checks the globals that native code
 * calls. Values go in through OrloData or callGlobal, the script keeps them in its hall table, and
 * eval reads them back as text. Further tests feed it answers it must ignore, and run an
 * enciphered copy of the same script.
 */
#include <string>

#include "Base/FileUtils.h"
#include "Engine/EngineFixture.h"
#include "Engine/LuaStack.h"
#include "Engine/ScriptEngine.h"
#include "Global/BundleConstants.h"
#include "Global/OrloData.h"

using namespace engine;

namespace {

class MainScript : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        base::FileUtils::SetWritablePath((m_dir / "writable").string() + "/");
        base::FileUtils::AddSearchPath(std::string(ZEVAD_SOURCE_DIR) + "/res");
        ScriptEngine::setStack(std::make_unique<LuaStack>());
        stack().setXXTEAKeyAndSign(kDefaultScriptKey, kDefaultScriptSign);
        // A fatal failure here keeps the test body from running, so no test works on a script that
        // did not load.
        ASSERT_TRUE(stack().executeScriptFile("src/main.lua")) << stack().lastError();
    }
    void TearDown() override {
        ScriptEngine::reset();
        EngineTest::TearDown();
    }
    LuaStack& stack() { return *ScriptEngine::stack(); }
    // An unset field comes back as the text "nil", which the tests use to show that nothing was
    // stored.
    std::string eval(const std::string& expression) {
        EXPECT_TRUE(stack().executeString("out = tostring(" + expression + ")"))
            << stack().lastError();
        return stack().globalString("out");
    }
};

}  // namespace

// Native code finds these functions by name at run time, so renaming one in the script breaks its
// caller without a compile error.
TEST_F(MainScript, DefinesEveryGlobalTheNativeSideCalls) {
    for (const char* name :
         {"setHomePage", "setServicePhone", "setAppConfig", "setAccountInfo", "setUserTreasure",
          "setSelfUserInfo", "goUserInfoLayer", "goRankLayer", "goActivityScene",
          "goChangeAvatarLayer", "goBindLayer", "updataUserHead"}) {
        EXPECT_TRUE(stack().hasGlobalFunction(name)) << name;
    }
}

TEST_F(MainScript, KeepsWhatStartUpAndLoginHandIt) {
    EXPECT_TRUE(OrloData::getInstance()->setHomePage("http://127.0.0.1:8080/vextr/"));
    EXPECT_TRUE(OrloData::getInstance()->setServicePhone("400-000-0000"));
    EXPECT_TRUE(OrloData::getInstance()->setAppConfig(2));
    EXPECT_EQ(eval("hall.homePage"), "http://127.0.0.1:8080/vextr/");
    EXPECT_EQ(eval("hall.servicePhone"), "400-000-0000");
    EXPECT_EQ(eval("hall.appConfig"), "2");

    const std::string login =
        R"({"action":"sdk_login","result":true,"info":{"UserID":"1001","Accounts":"kx1",)"
        R"("NickName":"\u6597\u58eb","Password":"0123456789abcdef0123456789abcdef","Score":5000}})";
    EXPECT_TRUE(stack().callGlobal("setAccountInfo", {login}));
    EXPECT_EQ(eval("hall.account.userId"), "1001");
    EXPECT_EQ(eval("hall.account.nickname"), "斗士");
    EXPECT_EQ(eval("hall.account.gold"), "5000");
    EXPECT_EQ(eval("hall.account.password"), "nil");  // the digest is not kept

    // Gold comes as a string and Diamond as a number; both forms must be accepted.
    EXPECT_TRUE(stack().callGlobal(
        "setUserTreasure",
        {std::string(
            R"({"action":"get_treasure_info","result":true,"info":{"Gold":"77","Diamond":3}})")}));
    EXPECT_EQ(eval("hall.treasure.gold"), "77");
    EXPECT_EQ(eval("hall.treasure.diamond"), "3");
}

TEST_F(MainScript, IgnoresAnswersThatAreNotItsOwn) {
    // Besides text that is no JSON, the list has an array, a refused login, an answer without
    // info, one cut off before its closing brace, and 200 open brackets to try deep nesting.
    const std::string cases[] = {
        "",
        "not json",
        "[1,2]",
        R"({"action":"login","result":false,"info":"wrong"})",
        R"({"action":"get_selfinfo","result":true})",
        "{\"action\":\"login\",\"result\":true",
        std::string(200, '['),
    };
    for (const std::string& text : cases) {
        // Ignoring an answer is not an error, so the call itself still succeeds.
        EXPECT_TRUE(stack().callGlobal("setAccountInfo", {text})) << text;
        EXPECT_TRUE(stack().callGlobal("setUserTreasure", {text})) << text;
    }
    // Checked after all the cases, so none of them left a partly filled table.
    EXPECT_EQ(eval("hall.account"), "nil");
    EXPECT_EQ(eval("hall.treasure"), "nil");
    // A wrong kind of argument is a script error, caught and reported.
    EXPECT_FALSE(stack().callGlobal("setHomePage", {3.0}));
    EXPECT_NE(stack().lastError().find("setHomePage"), std::string::npos);
}

TEST_F(MainScript, AnEncipheredMainScriptRunsTheSame) {
    ASSERT_TRUE(OrloData::getInstance()->encryptFile_xxtea(std::string(ZEVAD_SOURCE_DIR) +
                                                           "/res/src/main.lua"));
    const std::string written = OrloData::getInstance()->lastWritten();
    EXPECT_EQ(written, (m_dir / "writable" / "src" / "test.lua").string());
    std::string bytes;
    ASSERT_TRUE(base::FileUtils::ReadText(written, bytes));
    // The sign stands in plain text before the cipher, while names from the script must not be
    // readable behind it.
    EXPECT_EQ(bytes.substr(0, 5), "XXTEA");
    EXPECT_EQ(bytes.find("setHomePage"), std::string::npos);

    // A new stack has neither the key nor the globals from SetUp. The key is therefore set again,
    // and the call below can succeed only if the enciphered file defined the function.
    ScriptEngine::setStack(std::make_unique<LuaStack>());
    stack().setXXTEAKeyAndSign(kDefaultScriptKey, kDefaultScriptSign);
    ASSERT_TRUE(stack().executeScriptFile(written)) << stack().lastError();
    EXPECT_TRUE(stack().callGlobal("setServicePhone", {std::string("110")}));
    EXPECT_EQ(eval("hall.servicePhone"), "110");
}
