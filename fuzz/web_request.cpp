// Bodies posted to the web service: the form decoder and every action's parameter
// reader, on a real SQLite database with one registered player, so that the
// actions that act for a player get past the credential check.
//
// Input: [mode][bytes...]
//   mode % 4 == 0: the bytes are the whole body
//   mode % 4 == 1: "action=<name>&" + bytes, the name picked by the next byte
//   mode % 4 == 2: as 1, with the player's "userid" and "password" first
//   mode % 4 == 3: as 2, with a form-encoded copy of the bytes as every value of a few keys
// Every answer must be a JSON object with "action" and "result".

#include <rapidjson/document.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Base/Log.h"
#include "Service/Credential.h"
#include "Store/Database.h"
#include "Web/FormBody.h"
#include "Web/WebService.h"

namespace {

constexpr const char* kDigest = "0123456789abcdef0123456789abcdef";

struct World {
    std::unique_ptr<op::Database> db;
    std::unique_ptr<op::Credential> credential;
    std::unique_ptr<op::WebService> service;
    std::vector<std::string> actions;
    std::string who;

    World() {
        base::Log::SetLevel(base::LogLevel::Off);
        char tmpl[] = "/tmp/zevad-fuzz-web-XXXXXX";
        const std::string dir = mkdtemp(tmpl);
        db = op::Database::OpenSqlite(dir, 2);
        db->migrate();
        credential = std::make_unique<op::Credential>(op::HashCost::Minimum, 1);
        op::ServiceSettings s;
        s.roomAddress = "127.0.0.1";
        s.roomPort = 5999;
        s.registrationsPerHour = 0;
        s.loginLimits = {1 << 30, 1 << 30, 300};
        service = std::make_unique<op::WebService>(*db, *credential, s);
        service->handle(std::string("action=reg&username=fuzzer&nickname=f&password=") + kDigest +
                            "&faceid=0&gender=0&UUID=x&ver=1&channel=0",
                        "10.0.0.1");
        for (const auto& [name, def] : service->actions()) actions.push_back(name);
        who = std::string("userid=100001&senderid=100001&password=") + kDigest + "&";
    }
};

World& TheWorld() {
    static World w;
    return w;
}

}  // namespace

// Undefined behaviour stops the run, except the JSON library's one noted in ubsan.supp.
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1:suppressions=" ZEVAD_SOURCE_DIR "/fuzz/ubsan.supp";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = TheWorld();
    if (size < 2) return 0;
    const int mode = data[0] % 4;
    const std::string action = w.actions[data[1] % w.actions.size()];
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    std::string body;
    switch (mode) {
        case 0:
            body.assign(reinterpret_cast<const char*>(data + 1), size - 1);
            break;
        case 1:
            body = "action=" + action + "&" + rest;
            break;
        case 2:
            body = "action=" + action + "&" + w.who + rest;
            break;
        default: {
            const std::string v = op::FormEncode(rest);
            body = "action=" + action + "&" + w.who + "id=" + v + "&num=" + v + "&emailid=" + v +
                   "&nickname=" + v + "&type=" + v + "&matchid=" + v + "&ver=1&channel=0";
        }
    }
    const op::WebService::Answer a = w.service->handle(body, "10.0.0.1");
    rapidjson::Document doc;
    doc.Parse(a.body.c_str());
    if (!doc.IsObject() || !doc.HasMember("action") || !doc.HasMember("result")) std::abort();
    if (a.status != 200 && a.status != 400 && a.status != 503) std::abort();
    return 0;
}
