/*
 * Decodes and encodes form data. FormBody::parse cuts the body at each '&' and each item at its
 * first '=', decodes both halves with FormDecode and stores them in the order they came. Limits
 * and duplicates are checked on the decoded text. find then looks names up in the stored pairs.
 */
#include "Web/FormBody.h"

namespace op {

namespace {

int HexValue(const char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool FormDecode(const std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must be there: "a%4" has its '%' at 1 and a size of 3, so 1 + 2 >= 3
            // refuses it. "%41" passes and gives 4 * 16 + 1 = 65, 'A'.
            if (i + 2 >= in.size()) return false;
            const int hi = HexValue(in[i + 1]);
            const int lo = HexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

std::string FormEncode(const std::string_view in) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // Three bytes per character is the worst case, when each one is escaped.
    out.reserve(in.size() * 3);
    for (const char ch : in) {
        // Unsigned, so that a byte such as 0xE9 gives the table indexes 14 and 9 ("%E9") and not
        // negative ones.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '*') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// On failure the pairs read so far stay stored, so they should be used after a true result. The
// size limit counts trailing line ends too.
bool FormBody::parse(std::string_view body, const FormLimits& limits, std::string& why) {
    m_pairs.clear();
    if (body.size() > limits.maxBody) {
        why = "body too long";
        return false;
    }
    // A trailing line end (some clients add one) is not part of the last value.
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.remove_suffix(1);
    if (body.empty()) {
        why = "empty body";
        return false;
    }
    while (!body.empty()) {
        const size_t amp = body.find('&');
        const std::string_view item = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (item.empty()) continue;  // "a=1&&b=2": an empty pair carries nothing
        const size_t eq = item.find('=');
        std::string key, value;
        // "a=b=c" gives the value "b=c", and a bare "a" gets an empty value.
        if (!FormDecode(item.substr(0, eq), key) ||
            (eq != std::string_view::npos && !FormDecode(item.substr(eq + 1), value))) {
            why = "bad percent escape";
            return false;
        }
        if (key.empty() || key.size() > limits.maxKey) {
            why = "bad parameter name";
            return false;
        }
        if (value.size() > limits.maxValue) {
            why = "parameter " + key + " too long";
            return false;
        }
        // Names are compared after decoding, so "a" and "%61" count as the same one.
        if (find(key) != nullptr) {
            why = "parameter " + key + " given twice";
            return false;
        }
        if (m_pairs.size() >= limits.maxPairs) {
            why = "too many parameters";
            return false;
        }
        m_pairs.emplace_back(std::move(key), std::move(value));
    }
    return true;
}

// The pointer stays valid until the next parse clears the pairs.
const std::string* FormBody::find(const std::string_view key) const {
    for (const auto& [k, v] : m_pairs) {
        if (k == key) return &v;
    }
    return nullptr;
}

}  // namespace op
