/*
 * Runs Lua snippets against the game's bound functions and checks return values, error texts and
 * effects on the native side. Each test gets a new script stack with the bindings registered,
 * while one recording audio player serves the whole process. Code goes in through run or
 * executeString, and results come back in the Lua global out. Refusals are read from lastError or
 * from the log lines the fixture collects. Creating a folder also needs a running scene, because
 * the player's answer comes from a dialog shown on it.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Engine/AudioPlayer.h"
#include "Engine/Button.h"
#include "Engine/EngineFixture.h"
#include "Engine/LuaStack.h"
#include "Engine/RecordingAudioBackend.h"
#include "Engine/ScriptEngine.h"
#include "Global/LuaBindings.h"
#include "Global/QuestionScene.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"

using namespace engine;

namespace {

class Bindings : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The static initialiser runs once per process, so SoundMgr gets its player in the first
        // test and later tests share the same record. What is recorded therefore adds up across
        // tests.
        static const auto record = [] {
            auto r = std::make_shared<RecordingAudioBackend::Record>();
            SoundMgr::useSharedPlayer(std::make_shared<AudioPlayer>(
                std::make_unique<RecordingAudioBackend>(r),
                [](const std::string& name) { return "/snd/" + name; }));
            return r;
        }();
        m_record = record;
        base::FileUtils::SetWritablePath((m_dir / "writable").string() + "/");
        base::FileUtils::AddSearchPath(std::string(ZEVAD_SOURCE_DIR) + "/res");
        // The stack has to be installed before stack() is used, which dereferences the engine's
        // current one.
        ScriptEngine::setStack(std::make_unique<LuaStack>());
        RegisterGameBindings(stack());
        // The sink captures this fixture, so TearDown replaces it before the object goes away.
        base::Log::SetSink(
            [this](base::LogLevel, const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override {
        base::Log::SetSink({});
        ScriptEngine::reset();
        EngineTest::TearDown();
    }
    LuaStack& stack() { return *ScriptEngine::stack(); }
    // When the code fails, the failure is recorded and the returned text is whatever out held
    // before.
    std::string run(const std::string& code) {
        EXPECT_TRUE(stack().executeString(code)) << stack().lastError();
        return stack().globalString("out");
    }
    std::shared_ptr<RecordingAudioBackend::Record> m_record;
    std::vector<std::string> logs;
};

}  // namespace

// Every bound function, called with arguments of every kind and count, either
// works or fails with an error that names it; the process and the stack stay
// sound.
TEST_F(Bindings, EveryFunctionSurvivesEveryKindOfArgument) {
    // Calls go through pcall, so an error is counted instead of ending the sweep. The bounds 1 and
    // 4 given to unpack keep the "x" that follows a nil. Names are sorted because pairs has no
    // fixed order, which keeps the report stable. An error counts as named when it holds
    // "Class.name:" as plain text. mkDirs is left out here and has its own test below.
    const std::string sweep = R"(
        local shapes = {
            {}, {nil}, {1}, {-1}, {1.5}, {1e300}, {0/0}, {"x"}, {""}, {true}, {{}},
            {function() end}, {"a", "b"}, {1, 2, 3}, {nil, "x"}, {"audio", "x", "y", "z"},
        }
        local calls, failures, unnamed = 0, 0, {}
        for _, class in ipairs({"JUtility", "SoundMgr", "LuaHttpRequest",
                                "LuaInteractionManager"}) do
            local names = {}
            for name, fn in pairs(_G[class]) do
                if type(fn) == "function" and name ~= "mkDirs" then names[#names + 1] = name end
            end
            table.sort(names)
            for _, name in ipairs(names) do
                for _, args in ipairs(shapes) do
                    local ok, err = pcall(_G[class][name], unpack(args, 1, 4))
                    calls = calls + 1
                    if not ok then
                        failures = failures + 1
                        if not tostring(err):find(class .. "." .. name .. ":", 1, true) then
                            unnamed[#unnamed + 1] = class .. "." .. name .. " -> " .. tostring(err)
                        end
                    end
                end
            end
        end
        out = calls .. " " .. failures .. " " .. table.concat(unnamed, "; ")
    )";
    // The result reads "calls failures unnamed". With no unnamed error it ends in a space, so the
    // text after the last space is empty.
    const std::string result = run(sweep);
    EXPECT_EQ(result.substr(result.rfind(' ') + 1), "")
        << result;  // every error named its function
    // stoi stops at the first space and so reads the number of calls. With 16 argument lists for
    // each function, more than 300 calls takes at least 19 functions, so a sweep that found no
    // functions cannot pass.
    EXPECT_GT(std::stoi(result), 300);
    EXPECT_EQ(run("out = 'alive'"), "alive");
}

TEST_F(Bindings, CallsWithGoodArgumentsReachTheGame) {
    EXPECT_EQ(run("out = JUtility.md5('abc')"), "900150983cd24fb0d6963f7d28e17f72");
    // One call uses a colon and the other a dot; both forms must take the text as their first
    // argument.
    EXPECT_EQ(run("out = JUtility:doStringConvert_GBKToUTF8(JUtility.doStringConvert_UTF8ToGBK("
                  "'斗地主'))"),
              "斗地主");
    EXPECT_EQ(run("local s = SoundMgr:getInstance() s:SetEffectsVolume(30) "
                  "out = tostring(s:GetEffectsVolume())"),
              "30");
    EXPECT_EQ(run("local s = SoundMgr:getInstance() s:SetMuteMode(false) "
                  "out = tostring(s:GetMuteMode())"),
              "false");
}

TEST_F(Bindings, AWrongCallIsLoggedWithTheFunctionAndTheArgument) {
    EXPECT_FALSE(stack().executeString("SoundMgr:getInstance():setBackgroundMusicVolume('loud')"));
    bool found = false;
    for (const auto& line : logs)
        found |= line.find(
                     "SoundMgr.setBackgroundMusicVolume: argument 1 (volume) must be a "
                     "number, got string") != std::string::npos;
    EXPECT_TRUE(found);
    // 101 is the first whole number past the accepted range.
    EXPECT_FALSE(stack().executeString("SoundMgr.SetEffectsVolume(101)"));
    EXPECT_NE(stack().lastError().find("from 0 to 100"), std::string::npos);
}

TEST_F(Bindings, CreatingAFolderWaitsForThePlayersOk) {
    // No screen: nothing to ask on, nothing made.
    EXPECT_EQ(run("out = tostring(LuaHttpRequest.mkDirs('avatar/cache'))"), "false");

    auto scene = Scene::create();
    director().runWithScene(scene);
    step(0);
    const auto made = m_dir / "writable" / "avatar" / "cache";
    // The refusing answers come first and btnOk last, because the folder stays once it is made and
    // would fail the check for its absence in a later round.
    for (const char* answer : {"btnCancel", "btnClose", "btnOk"}) {
        SCOPED_TRACE(answer);
        // "true" means that the question was put, not that the folder exists.
        EXPECT_EQ(run("out = tostring(LuaHttpRequest.mkDirs('avatar/cache'))"), "true");
        auto* dialog = dynamic_cast<QuestionScene*>(scene->childByTag(kTagQuestionDialog));
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(std::filesystem::exists(made));
        auto* button = dialog->findDeep<Button>(answer);
        director().tap(button->worldBox().center());
        EXPECT_EQ(std::filesystem::exists(made), std::string(answer) == "btnOk");
    }
    EXPECT_FALSE(stack().executeString("LuaHttpRequest.mkDirs('../outside')"));
    EXPECT_FALSE(stack().executeString("LuaHttpRequest.mkDirs('/tmp/x')"));
    // A path that climbs out of the writable folder or is absolute fails as a script error, before
    // any question is shown.
    EXPECT_EQ(scene->childByTag(kTagQuestionDialog), nullptr);
}
