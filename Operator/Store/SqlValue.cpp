/*
 * Reads the columns of a result row by index, converting between integers, reals and texts as
 * asked, and gives 0 or an empty text for NULL and for an index past the row's end.
 */
#include "Store/SqlValue.h"

#include <cstdio>
#include <cstdlib>

namespace op {

int64_t SqlRow::i64(const size_t col) const {
    if (col >= m_values.size()) return 0;
    const SqlValue& v = m_values[col];
    if (const auto* i = std::get_if<int64_t>(&v)) return *i;
    // Drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
    // Reads the leading number: "12abc" gives 12 and "abc" gives 0.
    if (const auto* s = std::get_if<std::string>(&v)) return std::strtoll(s->c_str(), nullptr, 10);
    return 0;
}

double SqlRow::real(const size_t col) const {
    if (col >= m_values.size()) return 0;
    const SqlValue& v = m_values[col];
    if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* s = std::get_if<std::string>(&v)) return std::strtod(s->c_str(), nullptr);
    return 0;
}

std::string SqlRow::text(const size_t col) const {
    if (col >= m_values.size()) return {};
    const SqlValue& v = m_values[col];
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) {
        char buf[64];
        // Keeps six significant digits, so 1234567.0 becomes "1.23457e+06".
        std::snprintf(buf, sizeof buf, "%g", *d);
        return buf;
    }
    return {};
}

bool SqlRow::isNull(const size_t col) const {
    return col >= m_values.size() || std::holds_alternative<std::monostate>(m_values[col]);
}

}  // namespace op
