#include "Store/SqliteSession.h"

#include <climits>

namespace op {

namespace {

StoreError::Kind KindOf(const int rc) {
    // Extended codes keep the primary code in their low byte: 2067 (a unique constraint) & 0xff is
    // 19, SQLITE_CONSTRAINT.
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return StoreError::Kind::Busy;
        case SQLITE_CONSTRAINT:
            return StoreError::Kind::Constraint;
        case SQLITE_IOERR:
        case SQLITE_CORRUPT:
        case SQLITE_CANTOPEN:
        case SQLITE_NOTADB:
            return StoreError::Kind::Broken;
        default:
            return StoreError::Kind::Other;
    }
}

}  // namespace

SqliteSession::SqliteSession(const std::string& path, const std::string& sync,
                             std::shared_ptr<std::mutex> writeLock)
    : m_writeLock(std::move(writeLock)) {
    // NOMUTEX leaves out SQLite's own locking of the connection, so a session must not be used by
    // two threads at once.
    const int rc =
        sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails; it holds the message and still
        // has to be closed, in that order.
        const std::string why = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw StoreError(StoreError::Kind::Broken, "cannot open " + path + ": " + why);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // The mutex does not reach other processes, so a locked file is still waited for, up to five
    // seconds, before a Busy error.
    sqlite3_busy_timeout(m_db, 5000);
    plain("PRAGMA journal_mode=WAL");
    plain(sync == "full" ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    // SQLite sets this per connection, so each new session has to ask for it.
    plain("PRAGMA foreign_keys=ON");
    // A negative size is counted in KiB, about 2 MB here.
    plain("PRAGMA cache_size=-2000");
}

// Statements are finalized first because sqlite3_close refuses a connection that still has some.
// An open write is rolled back before the mutex goes, so that the next writer does not meet its
// database lock.
SqliteSession::~SqliteSession() {
    for (auto& [text, stmt] : m_statements) sqlite3_finalize(stmt);
    if (m_held.owns_lock()) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_held.unlock();
    }
    sqlite3_close(m_db);
}

void SqliteSession::fail(const int rc, const std::string_view what) {
    throw StoreError(KindOf(rc), std::string(what) + ": " + sqlite3_errmsg(m_db));
}

void SqliteSession::plain(const char* sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // The message is SQLite's allocation: copied, then freed, before the throw.
        const std::string why = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw StoreError(KindOf(rc), std::string(sql) + ": " + why);
    }
}

// The map owns the statement until the destructor, so callers must not finalize it. The SQL alone
// is the key, since SQLite does not fix parameter types at preparation.
sqlite3_stmt* SqliteSession::prepared(const std::string_view sql) {
    const std::string key(sql);
    const auto it = m_statements.find(key);
    if (it != m_statements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, key.data(), static_cast<int>(key.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) fail(rc, "prepare");
    m_statements.emplace(key, stmt);
    return stmt;
}

void SqliteSession::bindAll(sqlite3_stmt* const stmt, const std::vector<SqlValue>& args) {
    if (sqlite3_bind_parameter_count(stmt) != static_cast<int>(args.size()))
        throw StoreError(StoreError::Kind::Other, "parameter count mismatch");
    for (size_t i = 0; i < args.size(); ++i) {
        // SQLite numbers parameters from 1.
        const int at = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        const SqlValue& v = args[i];
        if (const auto* n = std::get_if<int64_t>(&v)) {
            rc = sqlite3_bind_int64(stmt, at, *n);
        } else if (const auto* d = std::get_if<double>(&v)) {
            rc = sqlite3_bind_double(stmt, at, *d);
        } else if (const auto* s = std::get_if<std::string>(&v)) {
            // TRANSIENT makes SQLite copy the text; the cached statement keeps its bindings after
            // args is gone.
            rc = sqlite3_bind_text(stmt, at, s->data(), static_cast<int>(s->size()),
                                   SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(stmt, at);
        }
        if (rc != SQLITE_OK) fail(rc, "bind");
    }
}

SqlRows SqliteSession::query(const std::string_view sql, const std::vector<SqlValue>& args) {
    sqlite3_stmt* const stmt = prepared(sql);
    // An earlier run may have ended in an exception halfway, and SQLite refuses to bind to a
    // statement that is still stepping.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    bindAll(stmt, args);
    SqlRows rows;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            // Resetting frees the statement for its next use and keeps the step's error on the
            // connection, where fail reads it.
            sqlite3_reset(stmt);
            fail(rc, "step");
        }
        const int n = sqlite3_column_count(stmt);
        std::vector<SqlValue> values;
        values.reserve(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    values.emplace_back(static_cast<int64_t>(sqlite3_column_int64(stmt, c)));
                    break;
                case SQLITE_FLOAT:
                    values.emplace_back(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_NULL:
                    values.emplace_back(std::monostate{});
                    break;
                default: {
                    // The text is fetched before its length, because fetching may convert the
                    // value and change its byte count. An empty blob gives a null pointer.
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    values.emplace_back(std::string(
                        p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
                }
            }
        }
        rows.emplace_back(std::move(values));
    }
    sqlite3_reset(stmt);
    return rows;
}

int64_t SqliteSession::exec(const std::string_view sql, const std::vector<SqlValue>& args) {
    query(sql, args);
    // The count belongs to the connection, so it is read before anything else runs on it.
    return sqlite3_changes64(m_db);
}

// Stops at the first failing statement; the ones before it stay in effect unless the caller opened
// a transaction around the script.
void SqliteSession::script(const std::string& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const std::string why = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw StoreError(KindOf(rc), "script: " + why);
    }
}

void SqliteSession::begin(const bool write) {
    // The mutex is taken before BEGIN IMMEDIATE, which claims the database's write lock at once,
    // so waiting writers queue here. Without a shared mutex this step is skipped.
    if (write && m_writeLock) m_held = std::unique_lock<std::mutex>(*m_writeLock);
    try {
        plain(write ? "BEGIN IMMEDIATE" : "BEGIN");
    } catch (...) {
        // No transaction was opened, so the mutex must not stay held.
        if (m_held.owns_lock()) m_held.unlock();
        throw;
    }
}

void SqliteSession::commit() {
    try {
        plain("COMMIT");
    } catch (...) {
        // A failed commit leaves the transaction open: roll it back before the lock goes.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (m_held.owns_lock()) m_held.unlock();
        throw;
    }
    // Released after the commit, when the next writer's BEGIN IMMEDIATE can find the database
    // free.
    if (m_held.owns_lock()) m_held.unlock();
}

void SqliteSession::rollback() {
    // Autocommit is off while a transaction is open. SQLite ends some failed transactions itself,
    // and a failed commit has already rolled back; then just the mutex is looked at.
    if (sqlite3_get_autocommit(m_db) == 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (m_held.owns_lock()) m_held.unlock();
}

}  // namespace op
