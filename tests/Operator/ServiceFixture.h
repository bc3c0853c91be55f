/*
 * Gives each test a web service of its own on a new database and the helpers to talk to it. A
 * request runs from as() through act() and Body() to post(), which hands the text to the service
 * and parses the answer into a Reply. userId and digest name the current player: registerPlayer()
 * sets them and as() sends them. sql() goes around the service to prepare or check rows. Settings
 * that a test wants changed must be set before SetUp(), which builds the service from them.
 */
#pragma once
// A web service on a fresh SQLite database in a temporary folder, spoken to with
// form bodies as the client frames them.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Base/Clock.h"
#include "Service/Credential.h"
#include "Store/Database.h"
#include "Web/FormBody.h"
#include "Web/WebService.h"

namespace optest {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The parsed document cannot be copied, so a Reply can only be moved.
struct Reply {
    int status = 0;
    rapidjson::Document json;
    std::string body;

    // The result member may be a boolean or a number. Any number but 0 counts as success, so -1
    // does too; a missing result or another type counts as failure.
    bool ok() const {
        return json.IsObject() && json.HasMember("result") && json["result"].IsBool()
                   ? json["result"].GetBool()
                   : json.IsObject() && json.HasMember("result") && json["result"].IsInt64() &&
                         json["result"].GetInt64() != 0;
    }
    std::string info() const {
        return json.IsObject() && json.HasMember("info") && json["info"].IsString()
                   ? json["info"].GetString()
                   : std::string();
    }
    // The key must exist, and the reference lives no longer than this Reply.
    const rapidjson::Value& at(const char* key) const { return json[key]; }
    // The value must be a JSON integer; numbers sent as text have to be read through at().
    int64_t num(const char* obj, const char* key) const { return json[obj][key].GetInt64(); }
};

// "action=NAME&k=v&...&ver=1&channel=0" with each value encoded.
inline std::string Body(const std::string& action, const Fields& fields) {
    // The action and the keys go in unencoded and must be plain. For example, sign_in with userid
    // 7 gives "action=sign_in&userid=7&ver=1&channel=0".
    std::string body = "action=" + action;
    for (const auto& [k, v] : fields) body += "&" + k + "=" + op::FormEncode(v);
    return body + "&ver=1&channel=0";
}

inline std::string Digest(const std::string& password) {
    // Fixed digests of short test passwords are enough: the service never sees the password.
    std::string d(32, '0');
    // Each character becomes the hex digit of its code modulo 16: "p1" (112, 49) gives "01" and
    // thirty zeros. Passwords must be plain ASCII and differ in these digits to get different
    // digests; characters after the 32nd are ignored.
    for (size_t i = 0; i < password.size() && i < 32; ++i)
        d[i] = "0123456789abcdef"[password[i] % 16];
    return d;
}

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp fills in the X characters in place.
        char tmpl[] = "/tmp/zevad-optest-XXXXXX";
        m_dir = mkdtemp(tmpl);
        settings.roomAddress = "127.0.0.1";
        settings.roomPort = 5999;
        settings.publicUrl = "http://127.0.0.1:1/";
        open();
    }
    void TearDown() override {
        // The service works on the database, so it goes first, and both are gone before their
        // files are removed.
        service.reset();
        db.reset();
        std::filesystem::remove_all(m_dir);
    }

    // (Re)opens the database and the service on the same folder.
    void open() {
        // Same order as in TearDown(): nothing may still use the old database when the new one
        // opens on the same folder.
        service.reset();
        db.reset();
        db = op::Database::OpenSqlite(m_dir, 4);
        // The tables must exist before the service is built on them.
        db->migrate();
        credential = std::make_unique<op::Credential>(op::HashCost::Minimum, 2);
        service = std::make_unique<op::WebService>(*db, *credential, settings);
    }

    Reply post(const std::string& body, const std::string& address = "10.0.0.1") {
        const op::WebService::Answer a = service->handle(body, address);
        Reply r;
        r.status = a.status;
        r.body = a.body;
        r.json.Parse(a.body.c_str());
        // Also holds for refusals: an error status still needs a JSON object as its body.
        EXPECT_TRUE(r.json.IsObject()) << a.body;
        return r;
    }
    Reply act(const std::string& action, const Fields& fields,
              const std::string& address = "10.0.0.1") {
        return post(Body(action, fields), address);
    }
    // An action for the registered player (userid and password first).
    Reply as(const std::string& action, Fields fields = {}) {
        fields.insert(fields.begin(), {"password", digest});
        // Inserted last and so placed first: userid, password, then the given fields.
        fields.insert(fields.begin(), {"userid", std::to_string(userId)});
        return act(action, fields);
    }

    // Registers "kx1" (or the given account) and remembers its id and digest.
    int64_t registerPlayer(const std::string& account = "kx1", const std::string& pw = "pw1") {
        // Replaces the current player. A test that wants the earlier one back has to save and
        // restore both digest and userId.
        digest = Digest(pw);
        const Reply r = act("reg", {{"username", account},
                                    {"nickname", account},
                                    {"password", digest},
                                    {"faceid", "0"},
                                    {"gender", "1"},
                                    {"UUID", "dev"}});
        EXPECT_TRUE(r.ok()) << r.body;
        userId = std::atoll(r.json["info"]["UserID"].GetString());
        return userId;
    }

    int64_t sql(const std::string& query, const std::vector<op::SqlValue>& args = {}) {
        return db->write([&](op::ISqlSession& s) {
            const op::SqlRows rows = s.query(query, args);
            // Gives the first column of the first row. An UPDATE, or a query that finds no row,
            // gives 0, so a missing row looks like a zero.
            return rows.empty() ? int64_t{0} : rows[0].i64(0);
        });
    }
    int64_t gold() { return sql("SELECT gold FROM users WHERE id = ?", {userId}); }

    op::ServiceSettings settings;
    std::unique_ptr<op::Database> db;
    std::unique_ptr<op::Credential> credential;
    std::unique_ptr<op::WebService> service;
    int64_t userId = 0;
    std::string digest;

private:
    std::string m_dir;
};

}  // namespace optest
