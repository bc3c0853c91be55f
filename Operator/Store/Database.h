#pragma once
// The service's database: a pool of sessions on one back end and the
// transactions the service runs on them. Every request runs its work in one
// transaction; a busy database or a connection lost before the commit is
// retried a few times, anything else rolls back and reaches the caller.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "Store/ISqlSession.h"

namespace op {

class Database {
public:
    using Factory = std::function<std::unique_ptr<ISqlSession>()>;

    // poolSize: at most this many open connections.
    Database(Factory factory, size_t poolSize, SqlDialect dialect);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // SQLite: the file "zevad.db" in the folder (created when missing). Throws
    // StoreError when it cannot be opened.
    static std::unique_ptr<Database> OpenSqlite(const std::string& folder, size_t poolSize,
                                                const std::string& sync = "normal");
    // PostgreSQL: a libpq connection string (for example "host=/tmp/pg dbname=zevad").
    static std::unique_ptr<Database> OpenPostgres(const std::string& conninfo, size_t poolSize);

    SqlDialect dialect() const { return m_dialect; }
    const std::string& path() const { return m_path; }

    // Brings the schema to the newest version (each step in its own transaction).
    void migrate();
    // The schema version now in the database.
    int schemaVersion();

    // f(ISqlSession&) in a transaction that changes data / only reads. f may run
    // again after a busy database, so it must not act outside the transaction.
    template <class F>
    auto write(F&& f) {
        return run(true, std::forward<F>(f));
    }
    template <class F>
    auto read(F&& f) {
        return run(false, std::forward<F>(f));
    }

private:
    class Lease {
    public:
        explicit Lease(Database& db) : m_db(db), m_session(db.acquire()) {}
        ~Lease() { m_db.release(std::move(m_session)); }
        ISqlSession& session() { return *m_session; }

    private:
        Database& m_db;
        std::unique_ptr<ISqlSession> m_session;
    };

    static constexpr int kRetries = 4;

    std::unique_ptr<ISqlSession> acquire();
    void release(std::unique_ptr<ISqlSession> session);
    static bool Retryable(const StoreError& e, bool inCommit, int attempt);
    static void Backoff(int attempt);

    template <class F>
    auto run(const bool write, F&& f) {
        using R = std::invoke_result_t<F&, ISqlSession&>;
        for (int attempt = 0;; ++attempt) {
            Lease lease(*this);
            ISqlSession& s = lease.session();
            bool inCommit = false;
            try {
                s.begin(write);
                if constexpr (std::is_void_v<R>) {
                    f(s);
                    inCommit = true;
                    s.commit();
                    return;
                } else {
                    R result = f(s);
                    inCommit = true;
                    s.commit();
                    return result;
                }
            } catch (const StoreError& e) {
                s.rollback();
                if (!Retryable(e, inCommit, attempt)) throw;
                Backoff(attempt);
            } catch (...) {
                s.rollback();
                throw;
            }
        }
    }

    Factory m_factory;
    size_t m_poolSize;
    SqlDialect m_dialect;
    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<std::unique_ptr<ISqlSession>> m_idle;
    size_t m_open = 0;
};

}  // namespace op
