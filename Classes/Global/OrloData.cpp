/*
 * Calls script globals with one value each, and enciphers a script file into a form headed by a
 * sign. The calls need a running script engine and report failure without one; the file tool needs
 * only the settings and the file system.
 */
#include "Global/OrloData.h"

#include <vector>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Engine/LuaStack.h"
#include "Engine/ScriptEngine.h"
#include "Engine/Xxtea.h"
#include "Global/BundleConstants.h"

namespace {

constexpr const char* kTestScript = "src/test.lua";

bool CallScript(const char* name, const engine::LuaValue& value) {
    engine::LuaStack* const stack = engine::ScriptEngine::stack();
    if (stack == nullptr) {
        base::Log::Warn("script: no script engine for %s", name);
        return false;
    }
    return stack->callGlobal(name, {value});
}

}  // namespace

OrloData* OrloData::getInstance() {
    static OrloData instance;
    return &instance;
}

bool OrloData::setHomePage(const std::string& url) {
    return CallScript("setHomePage", url);
}

bool OrloData::setServicePhone(const std::string& phone) {
    return CallScript("setServicePhone", phone);
}

bool OrloData::setAppConfig(const int nConfig) {
    // Passed as a double, the usual form of a Lua number.
    return CallScript("setAppConfig", static_cast<double>(nConfig));
}

bool OrloData::encryptFile_xxtea(const std::string& path) {
    std::string text;
    // The read is limited to the largest script size LuaStack allows.
    if (!base::FileUtils::ReadText(path, text, engine::LuaStack::kMaxScriptBytes)) {
        base::Log::Error("encrypt: cannot read %s", path.c_str());
        return false;
    }
    const base::SettingsStore& settings = base::SettingsStore::Shared();
    // Values in the settings take precedence over the built-in defaults.
    const std::string key = settings.GetString(kSettingScriptKey, kDefaultScriptKey);
    const std::string sign = settings.GetString(kSettingScriptSign, kDefaultScriptSign);
    const std::vector<uint8_t> cipher = engine::xxtea::encrypt(text, key);
    std::string out = base::FileUtils::FullPath(kTestScript);
    if (out.empty()) out = base::FileUtils::WritablePath() + kTestScript;
    // The sign goes in front unenciphered. The ciphertext may hold zero bytes, so the string is
    // built from a range, which keeps them.
    if (!base::FileUtils::WriteText(out, sign + std::string(cipher.begin(), cipher.end()))) {
        base::Log::Error("encrypt: cannot write %s", out.c_str());
        return false;
    }
    // Set only after a successful write, so a failure keeps the previous path.
    m_strLastWritten = out;
    base::Log::Info("write succeed!");
    return true;
}
