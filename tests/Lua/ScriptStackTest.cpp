/*
 * Tests the script stack from the cipher up to bound native functions. Scripts are written to the
 * test folder, plain or enciphered, and run by file name, by require or as strings; results come
 * back in the Lua global out, and failures in lastError and the log. The rule checked throughout
 * is that a bad script, cipher or argument gives a false result and a message while the stack
 * stays usable. A small class named Probe shows how native functions check their arguments, and
 * the last test covers a handler reference that outlives its stack.
 */
#include <lua.hpp>
#include <string>
#include <vector>

#include "Base/Log.h"
#include "Engine/EngineFixture.h"
#include "Engine/LuaBind.h"
#include "Engine/LuaStack.h"
#include "Engine/ScriptEngine.h"
#include "Engine/Xxtea.h"

using namespace engine;

namespace {

constexpr const char* kKey = "qomtiv";
constexpr const char* kSign = "XXTEA";

// Puts the sign in front of the cipher, as the loader expects; encrypt itself adds none. Passing
// another key makes a file that looks right but cannot be read.
std::string Enciphered(const std::string& text, const std::string& key = kKey) {
    const std::vector<uint8_t> cipher = xxtea::encrypt(text, key);
    return std::string(kSign) + std::string(cipher.begin(), cipher.end());
}

class Scripts : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ScriptEngine::setStack(std::make_unique<LuaStack>());
        stack().setXXTEAKeyAndSign(kKey, kSign);
        // The sink captures this fixture and must be replaced before the fixture is destroyed.
        base::Log::SetSink(
            [this](base::LogLevel, const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override {
        base::Log::SetSink({});
        ScriptEngine::reset();
        EngineTest::TearDown();
    }
    LuaStack& stack() { return *ScriptEngine::stack(); }
    std::string run(const std::string& code) {
        EXPECT_TRUE(stack().executeString(code)) << stack().lastError();
        return stack().globalString("out");
    }
    // Searches every line since the test began or logs was last cleared.
    bool logged(const std::string& part) const {
        for (const auto& line : logs)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> logs;
};

}  // namespace

TEST(Xxtea, RoundTripsEveryLengthAndRefusesWhatIsNotItsOwn) {
    // Lengths up to 41 cover each remainder of the four-byte words, along with the empty text.
    for (size_t n = 0; n <= 41; ++n) {
        std::string text;
        for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char>('a' + i * 7 % 26));
        const std::vector<uint8_t> cipher = xxtea::encrypt(text, kKey);
        // The text is rounded up to whole words and one more word is added: 5 bytes become 8 and
        // then 12. An empty text gives an empty cipher.
        EXPECT_EQ(cipher.size(), n == 0 ? 0 : (n + 3) / 4 * 4 + 4);
        const std::string bytes(cipher.begin(), cipher.end());
        std::string back;
        ASSERT_TRUE(xxtea::decrypt(bytes, kKey, back)) << n;
        EXPECT_EQ(back, text);
        if (n >= 8) {
            EXPECT_EQ(bytes.find(text.substr(0, 8)), std::string::npos);
            // A wrong key may by chance give something that passes as a result, so only getting
            // the true text back counts as a failure.
            EXPECT_FALSE(xxtea::decrypt(bytes, "qomtiw", back) && back == text);
        }
    }
    std::string out;
    EXPECT_FALSE(xxtea::decrypt("1234", kKey, out));       // shorter than two words
    EXPECT_FALSE(xxtea::decrypt("123456789", kKey, out));  // not whole words
    // A key longer than 16 bytes uses its first 16.
    const std::vector<uint8_t> a = xxtea::encrypt("same", "0123456789abcdefXYZ");
    // Equal ciphers also show that encryption adds nothing random: the same text and key give the
    // same bytes.
    EXPECT_EQ(a, xxtea::encrypt("same", "0123456789abcdef"));
}

TEST_F(Scripts, PlainAndEncipheredFilesRunAndABadCipherIsRefused) {
    writeFile("src/plain.lua", "out = 'plain'");
    writeFile("src/secret.lua", Enciphered("out = 'secret ' .. (1 + 2)"));
    writeFile("src/wrongkey.lua", Enciphered("out = 'never'", "another"));
    // Nine bytes are the five of the sign and four of cipher, a single word where at least two are
    // needed.
    writeFile("src/truncated.lua", Enciphered("out = 'never'").substr(0, 9));

    EXPECT_TRUE(stack().executeScriptFile("src/plain.lua"));
    EXPECT_EQ(stack().globalString("out"), "plain");
    EXPECT_TRUE(stack().executeScriptFile("src/secret.lua")) << stack().lastError();
    EXPECT_EQ(stack().globalString("out"), "secret 3");
    for (const char* bad : {"src/wrongkey.lua", "src/truncated.lua", "src/missing.lua"}) {
        EXPECT_FALSE(stack().executeScriptFile(bad)) << bad;
        // out still holds the value of the last good script, so no part of the refused file ran.
        EXPECT_EQ(stack().globalString("out"), "secret 3");
        EXPECT_TRUE(logged(bad)) << bad;
    }
}

TEST_F(Scripts, ScriptErrorsAreCaughtLoggedAndLeaveTheStackUsable) {
    lua_State* const L = stack().state();
    // The height is compared after all the failures below, since a value left behind by each error
    // would slowly fill the Lua stack.
    const int top = lua_gettop(L);
    EXPECT_FALSE(stack().executeString("local t = nil; t.x = 1", "broken"));
    EXPECT_NE(stack().lastError().find("broken"), std::string::npos);
    EXPECT_NE(stack().lastError().find("stack traceback"), std::string::npos);
    EXPECT_FALSE(stack().executeString("this is not lua"));
    EXPECT_FALSE(stack().executeString("error({})"));  // a non-text error object
    EXPECT_TRUE(stack().executeString("function boom(x) error('boom ' .. x) end"));
    EXPECT_FALSE(stack().callGlobal("boom", {std::string("now")}));
    EXPECT_NE(stack().lastError().find("boom now"), std::string::npos);
    EXPECT_FALSE(stack().callGlobal("noSuchFunction"));
    EXPECT_TRUE(logged("noSuchFunction"));
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(run("out = 'still fine'"), "still fine");
}

TEST_F(Scripts, GlobalsAreCalledWithTheirArguments) {
    // out joins types and values, so one text shows the order and kind of the arguments: 2.0
    // prints as 2, and an empty LuaValue arrives as nil.
    run("function take(a, b, c, d) out = type(a) .. tostring(a) .. type(b) .. tostring(b) .. "
        "type(c) .. type(d) end");
    EXPECT_TRUE(stack().callGlobal("take", {std::string("web"), 2.0, true, LuaValue{}}));
    EXPECT_EQ(stack().globalString("out"), "stringwebnumber2booleannil");
    EXPECT_TRUE(stack().hasGlobalFunction("take"));
    // out exists but holds a string, so the test is for a function and not just for a name.
    EXPECT_FALSE(stack().hasGlobalFunction("out"));
}

TEST_F(Scripts, RequireReadsScriptsThroughTheLoaderOnly) {
    // The dot in 'hall.util' stands for a folder under src, and the loader deciphers modules as it
    // does main scripts.
    writeFile("src/hall/util.lua", Enciphered("return { twice = function(x) return 2 * x end }"));
    EXPECT_EQ(run("out = tostring(require('hall.util').twice(21))"), "42");
    // Names that climb, hold an empty part or start at the root are refused, as is a library that
    // is not among the scripts. In the check below, type gives "nil" for each missing function;
    // os.time is the one left in place.
    for (const char* name : {"../etc/passwd", "a..b", "/abs", "socket.core"}) {
        EXPECT_FALSE(stack().executeString(std::string("require('") + name + "')")) << name;
    }
    // What scripts cannot reach.
    EXPECT_EQ(run("out = type(io) .. type(os.execute) .. type(dofile) .. type(loadfile) .. "
                  "type(package.loadlib) .. type(os.remove) .. type(os.time)"),
              "nilnilnilnilnilnilfunction");
}

TEST_F(Scripts, PrecompiledChunksAreRefused) {
    std::string dumped;
    ASSERT_TRUE(stack().executeString("out = string.dump(function() return 1 end)"));
    dumped = stack().globalString("out");
    writeFile("src/dumped.lua", dumped);
    // Enciphering the chunk must not hide it: the check has to look at the bytes after they are
    // deciphered.
    writeFile("src/dumped2.lua", Enciphered(dumped));
    EXPECT_FALSE(stack().executeScriptFile("src/dumped.lua"));
    EXPECT_FALSE(stack().executeScriptFile("src/dumped2.lua"));
    EXPECT_TRUE(logged("precompiled"));
}

namespace {

// A class bound for the test: Probe.join(text, count) and Probe.make().
int ProbeJoin(lua_State* L, lua::Args& args) {
    // The readers do not stop at a bad argument. Each notes its fault and the function goes on, so
    // ok() must be asked before the values are used. With no arguments at all the message names
    // argument 1, so the first fault is the one reported.
    const std::string text = args.string(1, "text");
    const int64_t count = args.integer(2, "count", 0, 10);
    const std::string tail = args.optString(3, "tail", "!");
    if (!args.ok()) return 0;
    std::string out;
    for (int64_t i = 0; i < count; ++i) out += text;
    out += tail;
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int ProbeMake(lua_State* L, lua::Args&) {
    // The instance is a shared_ptr handed to Lua, so it stays alive after this function returns.
    lua::pushInstance(L, "Probe", std::make_shared<std::string>("held"));
    return 1;
}

int ProbeHeld(lua_State* L, lua::Args& args) {
    // self gives null when the call has no instance of the class, as in Probe.held(), and must be
    // checked before use.
    const auto held = args.self<std::string>();
    if (held == nullptr) {
        args.fail("call it on an instance");
        return 0;
    }
    lua_pushstring(L, held->c_str());
    return 1;
}

}  // namespace

TEST_F(Scripts, BoundFunctionsCheckTheirArgumentsAndNameTheFault) {
    lua::registerClass(stack().state(), "Probe",
                       {{"join", &ProbeJoin}, {"make", &ProbeMake}, {"held", &ProbeHeld}});
    EXPECT_EQ(run("out = Probe.join('ab', 2)"), "abab!");
    // The colon passes the class table as a hidden first argument, which is skipped so that 'ab'
    // is still argument 1.
    EXPECT_EQ(run("out = Probe:join('ab', 1, '?')"), "ab?");  // colon on the class
    EXPECT_EQ(run("out = Probe.make():held()"), "held");

    struct Case {
        const char* call;
        const char* message;
    };
    // Types are not converted: 12 is no string and '2' is no number. An explicit nil is told apart
    // from a missing argument, and 0/0 gets its own message ahead of the range check.
    const Case cases[] = {
        {"Probe.join()", "Probe.join: argument 1 (text) must be a string, got nothing"},
        {"Probe.join(nil, 1)", "argument 1 (text) must be a string, got nil"},
        {"Probe.join(12, 1)", "argument 1 (text) must be a string, got number"},
        {"Probe.join('a')", "argument 2 (count) must be a number, got nothing"},
        {"Probe.join('a', '2')", "argument 2 (count) must be a number, got string"},
        {"Probe.join('a', 1.5)", "argument 2 (count) must be a whole number from 0 to 10"},
        {"Probe.join('a', 11)", "must be a whole number from 0 to 10"},
        {"Probe.join('a', 0/0)", "argument 2 (count) must be finite"},
        {"Probe.join('a', 1, {})", "argument 3 (tail) must be a string, got table"},
        {"Probe.held()", "Probe.held: call it on an instance"},
        {"Probe.held(io)", "call it on an instance"},
    };
    for (const Case& c : cases) {
        // Several cases share a message, so old lines must go or they would satisfy the check for
        // a later case.
        logs.clear();
        EXPECT_FALSE(stack().executeString(std::string("out = ") + c.call)) << c.call;
        EXPECT_NE(stack().lastError().find(c.message), std::string::npos)
            << c.call << " -> " << stack().lastError();
        EXPECT_TRUE(logged(c.message)) << c.call;
    }
    // A script may catch the error itself.
    EXPECT_EQ(run("local ok, e = pcall(Probe.join) out = tostring(ok)"), "false");
}

TEST_F(Scripts, AKeptHandlerOutlivingItsStackIsNotCalled) {
    run("function handler() out = 'called' end");
    lua_State* const L = stack().state();
    lua_getglobal(L, "handler");
    auto ref = std::make_unique<lua::FunctionRef>(L, -1);
    // The original is popped, so the push below has to come from the reference itself.
    lua_pop(L, 1);
    // push leaves the function on the Lua stack, where protectedCall with no arguments takes it.
    ASSERT_TRUE(ref->push());
    EXPECT_TRUE(stack().protectedCall(0, "handler"));
    EXPECT_EQ(stack().globalString("out"), "called");
    // Once the stack is closed, the reference must report itself as invalid and push nothing, as
    // its state pointer no longer leads anywhere.
    ScriptEngine::reset();
    EXPECT_FALSE(ref->valid());
    EXPECT_FALSE(ref->push());
    ref.reset();  // no unref on the closed state
    ScriptEngine::setStack(std::make_unique<LuaStack>());
}
