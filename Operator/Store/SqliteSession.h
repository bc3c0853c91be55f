#pragma once
// ISqlSession on one SQLite connection: write-ahead log, prepared statements
// cached per connection, writers of one process taking turns on a shared lock
// instead of spinning on the database's busy state.

#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Store/ISqlSession.h"

namespace op {

class SqliteSession : public ISqlSession {
public:
    // sync: "normal" or "full" (synchronous pragma). Throws StoreError when the
    // file cannot be opened.
    SqliteSession(const std::string& path, const std::string& sync,
                  std::shared_ptr<std::mutex> writeLock);
    ~SqliteSession() override;

    SqlDialect dialect() const override { return SqlDialect::Sqlite; }
    SqlRows query(std::string_view sql, const std::vector<SqlValue>& args) override;
    int64_t exec(std::string_view sql, const std::vector<SqlValue>& args) override;
    void script(const std::string& sql) override;
    void begin(bool write) override;
    void commit() override;
    void rollback() override;
    bool healthy() const override { return m_db != nullptr; }

private:
    sqlite3_stmt* prepared(std::string_view sql);
    void bindAll(sqlite3_stmt* stmt, const std::vector<SqlValue>& args);
    [[noreturn]] void fail(int rc, std::string_view what);
    void plain(const char* sql);

    sqlite3* m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
    std::shared_ptr<std::mutex> m_writeLock;
    std::unique_lock<std::mutex> m_held;
};

}  // namespace op
