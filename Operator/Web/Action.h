#pragma once
// One web action: its name, who may call it and the code that answers it.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "Store/Database.h"
#include "Web/Json.h"
#include "Web/Params.h"
#include "Web/ServiceSettings.h"

namespace op {

class WebService;

enum class Access {
    Public,  // no credential (read-only public data)
    Player,  // "userid" and "password" checked before the action runs
    Custom,  // the action checks what it needs itself and opens its own transactions
};

struct ActionCtx {
    ActionCtx(const Params& params, Json& json, WebService& svc, Database& db,
              const ServiceSettings& settings, const std::string& peer, const std::string& action)
        : p(params),
          out(json),
          service(svc),
          database(db),
          cfg(settings),
          address(peer),
          name(action) {}

    const Params& p;
    Json& out;
    WebService& service;
    Database& database;
    const ServiceSettings& cfg;
    const std::string& address;
    const std::string& name;  // the action
    int64_t now = 0;
    int64_t ver = 0;
    int64_t channel = 0;
    int64_t userId = 0;        // the checked player (Access::Player)
    std::string digest;        // the checked digest (Access::Player)
    ISqlSession* s = nullptr;  // the action's transaction (not for Access::Custom)
    bool resultWritten = false;

    ISqlSession& db() const { return *s; }
    // Writes "result" now (otherwise true is written at the end).
    void result(int64_t value) {
        out.field("result", value);
        resultWritten = true;
    }

    // Runs f(ISqlSession&) in a transaction and starts the answer afresh on every
    // attempt, so that a retried transaction never writes its keys twice.
    template <class F>
    void transact(const bool write, F&& f) {
        const auto body = [&](ISqlSession& session) {
            out.reset();
            out.beginObject();
            out.field("action", name);
            resultWritten = false;
            s = &session;
            f(session);
        };
        if (write) {
            database.write(body);
        } else {
            database.read(body);
        }
        s = nullptr;
    }
};

using ActionFn = void (*)(ActionCtx&);

struct ActionDef {
    Access access = Access::Public;
    bool writes = false;
    ActionFn fn = nullptr;
    // Parameter holding the player id when it is not "userid".
    const char* userParam = "userid";
};

using ActionTable = std::unordered_map<std::string, ActionDef>;

void RegisterAccountActions(ActionTable& t);
void RegisterTreasureActions(ActionTable& t);
void RegisterPaymentActions(ActionTable& t);
void RegisterMailActions(ActionTable& t);
void RegisterTaskActions(ActionTable& t);
void RegisterSignLotteryActions(ActionTable& t);
void RegisterExchangeActions(ActionTable& t);
void RegisterRoomActions(ActionTable& t);
void RegisterArenaActions(ActionTable& t);
void RegisterInfoActions(ActionTable& t);

}  // namespace op
