#pragma once
// Typed, bounded reading of an action's parameters. A missing or malformed value
// throws BadRequest naming the parameter; nothing unbounded reaches an action.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "Web/FormBody.h"

namespace op {

// The request is malformed: answered with a JSON error and HTTP status 400.
class BadRequest : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The service refuses the action: answered with "result" false and the text as "info".
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Well-formed UTF-8 without control characters.
bool IsCleanText(const std::string& text);

class Params {
public:
    explicit Params(const FormBody& body) : m_body(body) {}

    bool has(const char* name) const { return m_body.find(name) != nullptr; }
    int64_t integer(const char* name, int64_t lo, int64_t hi) const;
    int64_t integerOr(const char* name, int64_t fallback, int64_t lo, int64_t hi) const;
    // Clean text of at most maxBytes bytes (empty allowed).
    std::string text(const char* name, size_t maxBytes) const;
    std::string textOr(const char* name, size_t maxBytes, const std::string& fallback) const;
    // A password digest: 32 hex digits, returned in lower case.
    std::string digest(const char* name) const;
    // An account name: 2 to 31 letters, digits or "_.@-".
    std::string account(const char* name) const;
    // A player id (1 .. 2^31-1).
    int64_t userId(const char* name) const { return integer(name, 1, 2147483647); }

private:
    const std::string& required(const char* name) const;
    const FormBody& m_body;
};

}  // namespace op
