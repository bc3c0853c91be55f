/*
 * Runs SQL on one libpq connection and turns the server's text results into SqlValue rows.
 * Statements with arguments go from query or exec through run, which prepares each pairing of SQL
 * and argument types once and then executes it by name; transaction commands and scripts are sent
 * as plain text. Errors reported by the server end in fail, which sorts them by kind, frees the
 * result and throws. A Broken error also sets m_broken, and from then on healthy() answers false.
 */
#include "Store/PgSession.h"

#include <cstdlib>
#include <cstring>

namespace op {

namespace {

// Type ids of the server's built-in types.
constexpr Oid kInt8 = 20, kInt4 = 23, kInt2 = 21, kText = 25, kFloat8 = 701, kFloat4 = 700,
              kNumeric = 1700;

// Sorts by SQLSTATE, whose first two characters are the error's class: "23505" (a duplicate key)
// starts with "23" and gives Constraint. The three Busy codes are serialization failure, deadlock
// and lock not available. No code at all means the error did not come from the server, so it
// counts as Broken.
StoreError::Kind KindOf(const char* state) {
    if (state == nullptr) return StoreError::Kind::Broken;
    const std::string s = state;
    if (s == "40001" || s == "40P01" || s == "55P03") return StoreError::Kind::Busy;
    if (s.rfind("23", 0) == 0) return StoreError::Kind::Constraint;
    if (s.rfind("08", 0) == 0 || s == "57P01" || s == "57P02" || s == "57P03")
        return StoreError::Kind::Broken;
    return StoreError::Kind::Other;
}

}  // namespace

// Turns "a = ? AND b = '?'" into "a = $1 AND b = '?'" with count 1. A doubled quote inside a text
// flips the state twice, so the scan is still inside the text after it.
std::string PgSession::Numbered(const std::string_view sql, int& count) {
    std::string out;
    out.reserve(sql.size() + 16);
    count = 0;
    bool quoted = false;
    for (const char c : sql) {
        if (c == '\'') quoted = !quoted;
        if (c == '?' && !quoted) {
            out += '$';
            out += std::to_string(++count);
        } else {
            out += c;
        }
    }
    return out;
}

PgSession::PgSession(const std::string& conninfo) {
    m_conn = PQconnectdb(conninfo.c_str());
    if (m_conn == nullptr || PQstatus(m_conn) != CONNECTION_OK) {
        // libpq owns the message, so it is copied before PQfinish frees the connection. The
        // connection is closed here because no destructor runs for an object whose constructor
        // throws.
        const std::string why = m_conn ? PQerrorMessage(m_conn) : "out of memory";
        PQfinish(m_conn);
        m_conn = nullptr;
        throw StoreError(StoreError::Kind::Broken, "cannot connect to PostgreSQL: " + why);
    }
    plain("SET client_min_messages = warning");
}

PgSession::~PgSession() {
    PQfinish(m_conn);
}

// m_broken is not reset once set: the server may have announced a shutdown while PQstatus still
// says the connection is fine.
bool PgSession::healthy() const {
    return m_conn != nullptr && !m_broken && PQstatus(m_conn) == CONNECTION_OK;
}

// Takes ownership of res, which may be null. The state and the message are read out before
// PQclear, because both point into the result.
void PgSession::fail(PGresult* const res, const std::string_view what) {
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    std::string why = res ? PQresultErrorMessage(res) : PQerrorMessage(m_conn);
    while (!why.empty() && why.back() == '\n') why.pop_back();
    // A lost connection outranks whatever code the result carries.
    const StoreError::Kind kind =
        PQstatus(m_conn) != CONNECTION_OK ? StoreError::Kind::Broken : KindOf(state);
    if (kind == StoreError::Kind::Broken) m_broken = true;
    PQclear(res);
    throw StoreError(kind, std::string(what) + ": " + why);
}

// A null result also reads as a fatal error in PQresultStatus, so it reaches fail too.
void PgSession::plain(const char* const sql) {
    PGresult* const res = PQexec(m_conn, sql);
    const ExecStatusType st = PQresultStatus(res);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) fail(res, sql);
    PQclear(res);
}

// Returns a result the caller must clear. Values travel as text with their type ids beside them.
PGresult* PgSession::run(const std::string_view sql, const std::vector<SqlValue>& args) {
    std::vector<Oid> types(args.size());
    // Sized up front: values keeps pointers into these strings, and growing the vector would move
    // them.
    std::vector<std::string> texts(args.size());
    std::vector<const char*> values(args.size());
    std::string key(sql);
    // The zero byte parts the SQL from one letter per argument. Parameter types are fixed when a
    // statement is prepared, so the same SQL called with an integer ("i") and with a text ("t")
    // needs two statements.
    key += '\0';
    for (size_t i = 0; i < args.size(); ++i) {
        const SqlValue& v = args[i];
        if (const auto* n = std::get_if<int64_t>(&v)) {
            types[i] = kInt8;
            texts[i] = std::to_string(*n);
            values[i] = texts[i].c_str();
            key += 'i';
        } else if (const auto* d = std::get_if<double>(&v)) {
            types[i] = kFloat8;
            char buf[64];
            // 17 significant digits bring a double back unchanged.
            std::snprintf(buf, sizeof buf, "%.17g", *d);
            texts[i] = buf;
            values[i] = texts[i].c_str();
            key += 'd';
        } else if (const auto* s = std::get_if<std::string>(&v)) {
            types[i] = kText;
            values[i] = s->c_str();
            key += 't';
        } else {
            // Type 0 lets the server infer the type, and a null pointer is sent as NULL.
            types[i] = 0;
            values[i] = nullptr;
            key += 'n';
        }
    }
    auto it = m_prepared.find(key);
    if (it == m_prepared.end()) {
        int count = 0;
        const std::string numbered = Numbered(sql, count);
        if (count != static_cast<int>(args.size()))
            throw StoreError(StoreError::Kind::Other, "parameter count mismatch");
        // Entries are not removed from the map, so its size gives a fresh name: "z1", then "z2".
        const std::string name = "z" + std::to_string(m_prepared.size() + 1);
        PGresult* const res = PQprepare(m_conn, name.c_str(), numbered.c_str(), count,
                                        types.empty() ? nullptr : types.data());
        if (PQresultStatus(res) != PGRES_COMMAND_OK) fail(res, "prepare");
        PQclear(res);
        it = m_prepared.emplace(key, name).first;
    }
    // The final 0 asks for results in text format, which is what query parses.
    PGresult* const res =
        PQexecPrepared(m_conn, it->second.c_str(), static_cast<int>(args.size()),
                       values.empty() ? nullptr : values.data(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(res);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) fail(res, "statement");
    return res;
}

SqlRows PgSession::query(const std::string_view sql, const std::vector<SqlValue>& args) {
    PGresult* const res = run(sql, args);
    SqlRows rows;
    const int n = PQntuples(res), cols = PQnfields(res);
    rows.reserve(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        std::vector<SqlValue> values;
        values.reserve(static_cast<size_t>(cols));
        for (int c = 0; c < cols; ++c) {
            if (PQgetisnull(res, r, c)) {
                values.emplace_back(std::monostate{});
                continue;
            }
            const char* text = PQgetvalue(res, r, c);
            const Oid type = PQftype(res, c);
            // A numeric without a point, such as a sum over int8, is read as an integer: "42"
            // gives 42, while "42.50" falls through to the real 42.5.
            if (type == kInt8 || type == kInt4 || type == kInt2 ||
                (type == kNumeric && std::strchr(text, '.') == nullptr)) {
                values.emplace_back(static_cast<int64_t>(std::strtoll(text, nullptr, 10)));
            } else if (type == kFloat8 || type == kFloat4 || type == kNumeric) {
                values.emplace_back(std::strtod(text, nullptr));
            } else {
                values.emplace_back(std::string(text, static_cast<size_t>(PQgetlength(res, r, c))));
            }
        }
        rows.emplace_back(std::move(values));
    }
    PQclear(res);
    return rows;
}

int64_t PgSession::exec(const std::string_view sql, const std::vector<SqlValue>& args) {
    PGresult* const res = run(sql, args);
    // The count is an empty text for commands that have none; the number of returned rows stands
    // in then. It points into the result, so it is parsed before PQclear.
    const char* changed = PQcmdTuples(res);
    const int64_t n = changed != nullptr && *changed != '\0' ? std::strtoll(changed, nullptr, 10)
                                                             : PQntuples(res);
    PQclear(res);
    return n;
}

void PgSession::script(const std::string& sql) {
    PGresult* const res = PQexec(m_conn, sql.c_str());
    const ExecStatusType st = PQresultStatus(res);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) fail(res, "script");
    PQclear(res);
}

// The write flag matters to the SQLite session; here both kinds of transaction start alike.
void PgSession::begin(bool) {
    plain("BEGIN");
}

void PgSession::commit() {
    plain("COMMIT");
}

// Throws nothing, so it can run while another error is being handled. On a lost connection the
// server drops the transaction itself, and an idle one has nothing to undo.
void PgSession::rollback() {
    if (m_conn == nullptr || PQstatus(m_conn) != CONNECTION_OK) return;
    if (PQtransactionStatus(m_conn) == PQTRANS_IDLE) return;
    PGresult* const res = PQexec(m_conn, "ROLLBACK");
    PQclear(res);
}

}  // namespace op
