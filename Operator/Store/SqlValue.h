#pragma once
// Values bound to and read from SQL statements, the same for every database.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace op {

// NULL, a 64-bit integer, a real or a text.
using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;

// A database failure (busy, constraint, broken connection). Thrown inside the
// storage layer and caught where a request or a transaction ends.
class StoreError : public std::runtime_error {
public:
    enum class Kind { Busy, Constraint, Broken, Other };
    StoreError(Kind kind, const std::string& what) : std::runtime_error(what), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// One result row; columns by index, read leniently (NULL reads as 0 or empty).
class SqlRow {
public:
    explicit SqlRow(std::vector<SqlValue> values) : m_values(std::move(values)) {}
    size_t size() const { return m_values.size(); }
    int64_t i64(size_t col) const;
    int i32(size_t col) const { return static_cast<int>(i64(col)); }
    double real(size_t col) const;
    std::string text(size_t col) const;
    bool isNull(size_t col) const;

private:
    std::vector<SqlValue> m_values;
};

using SqlRows = std::vector<SqlRow>;

}  // namespace op
