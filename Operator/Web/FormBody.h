#pragma once
// The request frame of the web actions: a form-encoded body
// "action=NAME&key=value&...&ver=N&channel=N", decoded with bounds. A value can
// never add or change a parameter: '&' and '=' inside values arrive encoded.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace op {

struct FormLimits {
    size_t maxBody = 4096;
    size_t maxPairs = 32;
    size_t maxKey = 32;
    size_t maxValue = 1536;
};

class FormBody {
public:
    // Decodes the body; false with a short reason for anything malformed (a bad
    // escape, an empty or over-long key, too many pairs, the same key twice).
    bool parse(std::string_view body, const FormLimits& limits, std::string& why);

    // The decoded value, or null when the key is absent.
    const std::string* find(std::string_view key) const;
    const std::vector<std::pair<std::string, std::string>>& pairs() const { return m_pairs; }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
};

// Percent-decoding of one component ('+' is a space); false for a bad escape.
bool FormDecode(std::string_view in, std::string& out);
// Percent-encoding of one component, as the client encodes typed values.
std::string FormEncode(std::string_view in);

}  // namespace op
