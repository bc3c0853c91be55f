#pragma once
// The parameter string of a web request: "name=value" pairs joined by "&", in
// the order they are added. Every value is form-encoded, whatever its source,
// so that no value can add or change a parameter. The string grows to any
// length; nothing is cut.

#include <cstdint>
#include <string>
#include <string_view>

class WebParams {
public:
    WebParams& add(std::string_view name, std::string_view value);
    WebParams& add(std::string_view name, const char* value) {
        return add(name, std::string_view(value == nullptr ? "" : value));
    }
    WebParams& add(std::string_view name, const std::string& value) {
        return add(name, std::string_view(value));
    }
    WebParams& add(std::string_view name, int64_t value);
    WebParams& add(std::string_view name, int value) { return add(name, int64_t{value}); }
    WebParams& add(std::string_view name, unsigned value) { return add(name, int64_t{value}); }

    // The signed-in player: "userid" (g_pszUserID) and "password" (the digest).
    WebParams& userID() { return add("userid", PlayerID()); }
    WebParams& digest() { return add("password", PlayerDigest()); }

    const std::string& str() const { return m_text; }
    bool empty() const { return m_text.empty(); }

    static const char* PlayerID();
    static const char* PlayerDigest();

private:
    std::string m_text;
};
