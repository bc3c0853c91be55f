#pragma once
// ISqlSession on one PostgreSQL connection (libpq): the same statements as on
// SQLite, their '?' placeholders numbered for the server, prepared once per
// connection, values sent with their types.

#include <libpq-fe.h>

#include <string>
#include <unordered_map>

#include "Store/ISqlSession.h"

namespace op {

class PgSession : public ISqlSession {
public:
    // Throws StoreError (Broken) when the server cannot be reached.
    explicit PgSession(const std::string& conninfo);
    ~PgSession() override;

    SqlDialect dialect() const override { return SqlDialect::Postgres; }
    SqlRows query(std::string_view sql, const std::vector<SqlValue>& args) override;
    int64_t exec(std::string_view sql, const std::vector<SqlValue>& args) override;
    void script(const std::string& sql) override;
    void begin(bool write) override;
    void commit() override;
    void rollback() override;
    bool healthy() const override;

    // "?" placeholders as "$1", "$2", ... (outside quoted texts).
    static std::string Numbered(std::string_view sql, int& count);

private:
    PGresult* run(std::string_view sql, const std::vector<SqlValue>& args);
    [[noreturn]] void fail(PGresult* res, std::string_view what);
    void plain(const char* sql);

    PGconn* m_conn = nullptr;
    std::unordered_map<std::string, std::string> m_prepared;  // sql + types -> statement name
    bool m_broken = false;
};

}  // namespace op
