#pragma once
// One connection to the database, as the service sees it: statements with '?'
// placeholders and bound values (never values spliced into the text), explicit
// transactions. SQLite and PostgreSQL implement it with the same schema.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "Store/SqlValue.h"

namespace op {

enum class SqlDialect { Sqlite, Postgres };

class ISqlSession {
public:
    virtual ~ISqlSession() = default;

    virtual SqlDialect dialect() const = 0;

    // Runs one statement (prepared once per connection and kept); the rows of a
    // query or of a RETURNING clause.
    virtual SqlRows query(std::string_view sql, const std::vector<SqlValue>& args) = 0;
    // Runs one statement; the number of rows it changed.
    virtual int64_t exec(std::string_view sql, const std::vector<SqlValue>& args) = 0;
    // Runs a script of statements without parameters (schema migrations only).
    virtual void script(const std::string& sql) = 0;

    // write: the transaction will change data (SQLite takes its write lock now).
    virtual void begin(bool write) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // False once the connection is known to be broken; the pool replaces it.
    virtual bool healthy() const = 0;

    // Convenience forms.
    SqlRows query(std::string_view sql, std::initializer_list<SqlValue> args = {}) {
        return query(sql, std::vector<SqlValue>(args));
    }
    int64_t exec(std::string_view sql, std::initializer_list<SqlValue> args = {}) {
        return exec(sql, std::vector<SqlValue>(args));
    }
};

}  // namespace op
