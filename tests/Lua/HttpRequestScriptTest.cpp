/*
 * Sends web requests from Lua to a local test service and checks what the script hears back. The
 * fixture points the home page at the service, a script builds and sends the request, and
 * pumpUntilSet runs frames until the response callback has filled a Lua global. The second test
 * covers a callback that raises an error and addresses the bindings must refuse.
 */
#include <chrono>
#include <string>
#include <thread>

#include "Engine/EngineFixture.h"
#include "Engine/LuaStack.h"
#include "Engine/ScriptEngine.h"
#include "Global/AppGlobals.h"
#include "Global/LuaBindings.h"
#include "Hall/HallGlobals.h"
#include "Support/TestWebService.h"

using namespace engine;

namespace {

class ScriptRequests : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SetHallText(g_szHomePage, service.Root().c_str());
        ScriptEngine::setStack(std::make_unique<LuaStack>());
        RegisterGameBindings(*ScriptEngine::stack());
    }
    void TearDown() override {
        ScriptEngine::reset();
        // Clears the home page set above, so the address of this test's service does not reach the
        // next test.
        ResetAppGlobals();
        EngineTest::TearDown();
    }
    LuaStack& stack() { return *ScriptEngine::stack(); }
    // Gives up after 10000 rounds, at least ten seconds with the sleep of 1 ms in each. An empty
    // global counts as not set, so the callback must store some text.
    bool pumpUntilSet(const char* global) {
        for (int i = 0; i < 10000; ++i) {
            step(0.001f);
            if (!stack().globalString(global).empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // As a member it exists before SetUp reads its root and outlives the script stack that
    // TearDown closes.
    TestWebService service;
};

}  // namespace

TEST_F(ScriptRequests, AScriptPostsToTheWebServiceAndHearsTheAnswer) {
    service.SetAnswer("get_tips", R"({"action":"get_tips","result":true,"info":[]})");
    ASSERT_TRUE(stack().executeString(
        "local r = LuaHttpRequest:create() r:setUrl('" + service.Root() +
        "') r:setTag('tips') "
        "r:setRequestData('action=get_tips&ver=0&channel=0') "
        "r:setResponseScriptCallback(function(ok, tag, body, status, err) "
        "  out = tostring(ok) .. ' ' .. tag .. ' ' .. status .. ' ' .. body end) "
        "sent = tostring(r:sendRequest())"))
        << stack().lastError();
    EXPECT_EQ(stack().globalString("sent"), "true");
    ASSERT_TRUE(pumpUntilSet("out"));
    EXPECT_EQ(stack().globalString("out"),
              R"(true tips 200 {"action":"get_tips","result":true,"info":[]})");
    EXPECT_EQ(service.Last("get_tips")->body, "action=get_tips&ver=0&channel=0");
}

TEST_F(ScriptRequests, AFailingHandlerIsCaughtAndForeignHostsAreRefused) {
    // The handler sets done before it raises the error; otherwise the wait below could not tell
    // that it ran.
    ASSERT_TRUE(stack().executeString(
        "local r = LuaHttpRequest.create() r:setUrl('" + service.Root() +
        "') r:setTag('x') "
        "r:setRequestData('action=get_tips') "
        "r:setResponseScriptCallback(function() done = 'yes' error('handler broke') end) "
        "r:sendRequest()"));
    ASSERT_TRUE(pumpUntilSet("done"));
    EXPECT_NE(stack().lastError().find("handler broke"), std::string::npos);

    for (const char* url : {"http://evil.example/vextr/", "file:///etc/passwd", "gopher://x/"}) {
        EXPECT_FALSE(
            stack().executeString(std::string("LuaHttpRequest.create():setUrl('") + url + "')"))
            << url;
        EXPECT_NE(stack().lastError().find("LuaHttpRequest.setUrl"), std::string::npos);
    }
    EXPECT_FALSE(stack().executeString(
        "LuaHttpRequest.create():sendGetUserAvatar('http://evil.example/', 5, function() end)"));
    EXPECT_FALSE(stack().executeString("LuaHttpRequest.setTag('x')"));  // no request
    EXPECT_NE(stack().lastError().find("LuaHttpRequest.create()"), std::string::npos);
    // Only the first request reached the service.
    EXPECT_TRUE(service.Calls().size() == 1u);
}
