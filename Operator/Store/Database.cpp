/*
 * Keeps a bounded pool of sessions and brings the schema up to date. The transaction loop in the
 * header borrows a session through a lease, and the lease hands it back on every way out,
 * including exceptions. The mutex guards the idle list and the count of open sessions, and waiting
 * borrowers sleep until one is returned or a place becomes free.
 */
#include "Store/Database.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "Store/PgSession.h"
#include "Store/Schema.h"
#include "Store/SqliteSession.h"

namespace op {

// A pool size of 0 is raised to 1, as acquire would otherwise wait forever.
Database::Database(Factory factory, const size_t poolSize, const SqlDialect dialect)
    : m_factory(std::move(factory)), m_poolSize(poolSize < 1 ? 1 : poolSize), m_dialect(dialect) {}

Database::~Database() = default;

std::unique_ptr<Database> Database::OpenSqlite(const std::string& folder, const size_t poolSize,
                                               const std::string& sync) {
    ::mkdir(folder.c_str(), 0700);
    const std::string file = folder + "/zevad.db";
    // Every session of this database gets the same mutex; the factory's copy of the pointer keeps
    // it alive.
    auto lock = std::make_shared<std::mutex>();
    auto db = std::make_unique<Database>(
        [file, sync, lock] { return std::make_unique<SqliteSession>(file, sync, lock); }, poolSize,
        SqlDialect::Sqlite);
    db->m_path = file;
    db->release(db->acquire());  // opens the file now, so that a bad folder is told at once
    return db;
}

std::unique_ptr<Database> Database::OpenPostgres(const std::string& conninfo,
                                                 const size_t poolSize) {
    auto db =
        std::make_unique<Database>([conninfo] { return std::make_unique<PgSession>(conninfo); },
                                   poolSize, SqlDialect::Postgres);
    db->release(db->acquire());  // connects now, so that a bad connection string is told at once
    return db;
}

// m_open counts idle, borrowed and still opening sessions together, and stays within m_poolSize.
std::unique_ptr<ISqlSession> Database::acquire() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_freed.wait(lock, [&] { return !m_idle.empty() || m_open < m_poolSize; });
    if (!m_idle.empty()) {
        auto s = std::move(m_idle.back());
        m_idle.pop_back();
        return s;
    }
    // The place is taken before unlocking, so other threads cannot overfill the pool while the
    // factory opens a connection without holding the mutex.
    ++m_open;
    lock.unlock();
    try {
        return m_factory();
    } catch (...) {
        // A failed opening gives its place back and wakes a waiter, or the pool would shrink for
        // good.
        lock.lock();
        --m_open;
        m_freed.notify_one();
        throw;
    }
}

void Database::release(std::unique_ptr<ISqlSession> session) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (session && session->healthy()) {
        m_idle.push_back(std::move(session));
    } else {
        // A broken session is not kept: its place is freed, and a later acquire opens a fresh one.
        --m_open;
    }
    m_freed.notify_one();
}

bool Database::Retryable(const StoreError& e, const bool inCommit, const int attempt) {
    // Attempts count from 0, so with kRetries at 4 the work runs at most five times.
    if (attempt >= kRetries) return false;
    if (e.kind() == StoreError::Kind::Busy) return true;
    // A connection lost during the commit may have committed: never run the work twice.
    return e.kind() == StoreError::Kind::Broken && !inCommit;
}

void Database::Backoff(const int attempt) {
    // The wait doubles with each attempt: 5, 10, 20, then 40 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 << attempt));
}

void Database::migrate() {
    for (const Migration& m : Migrations()) {
        write([&](ISqlSession& s) {
            // Several web processes may start at once on one PostgreSQL: one migrates.
            if (m_dialect == SqlDialect::Postgres) s.script("SELECT pg_advisory_xact_lock(7411)");
            s.script("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
            const SqlRows rows = s.query("SELECT max(version) FROM schema_version");
            const int have = rows.empty() ? 0 : rows[0].i32(0);
            // The version is read after the lock, so a process that had to wait finds the step
            // done and skips it. Steps must be listed in rising order, since a lower version after
            // a higher one would be skipped.
            if (have >= m.version) return;
            s.script(ForDialect(m.sql, m_dialect));
            // Recorded in the same transaction as the step, so a failed step leaves no version
            // behind and runs again next time.
            s.exec("INSERT INTO schema_version (version) VALUES (?)", {int64_t{m.version}});
        });
    }
}

int Database::schemaVersion() {
    // Runs as a write because it may have to create the table; on PostgreSQL it takes the lock
    // migrate uses, and so waits for a step in progress.
    return write([this](ISqlSession& s) {
        if (m_dialect == SqlDialect::Postgres) s.script("SELECT pg_advisory_xact_lock(7411)");
        s.script("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
        const SqlRows rows = s.query("SELECT max(version) FROM schema_version");
        return rows.empty() ? 0 : rows[0].i32(0);
    });
}

}  // namespace op
