/*
 * Converts text between character sets through iconv and finds where a text can be cut without
 * splitting a character. The named conversions go through Convert, which opens its own iconv
 * descriptor for each call, so calls share no state. The cutting and validating functions do not
 * use iconv: they step through the bytes with the two sequence-length helpers. The field copies
 * first ask for the fitting length and then copy that many bytes and a terminator.
 */
#include "Base/Charset.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace base {

namespace {

// Owns one iconv descriptor for the length of a conversion, so that each return path closes it.
class Converter {
public:
    Converter(const char* toCode, const char* fromCode) : m_cd(iconv_open(toCode, fromCode)) {}
    ~Converter() {
        if (ok()) iconv_close(m_cd);
    }
    // A copy would close the same descriptor a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure as -1 and not as null, so a null test would miss it.
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Bytes of the UTF-8 sequence that starts at `text[i]`, or 1 for a byte that
// starts no well-formed sequence.
size_t Utf8SequenceLength(const std::string_view text, const size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    // These bounds apply to the second byte only. They are narrowed for four leads: E0 and F0
    // refuse overlong forms, ED refuses the surrogates D800 to DFFF, and F4 stops at U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) return 1;
    // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 1;
    }
    // A sequence cut off by the end of the text counts as a lone byte, which also keeps the loop
    // below inside the text.
    if (i + length > text.size()) return 1;
    for (size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (c < lo || c > hi) return 1;
    }
    return length;
}

// A length of 1 means either ASCII or a malformed byte; the test for a byte below 0x80 tells the
// two apart.
bool IsUtf8Sequence(const std::string_view text, const size_t i) {
    return static_cast<unsigned char>(text[i]) < 0x80 || Utf8SequenceLength(text, i) > 1;
}

// A GBK character is one byte below 0x80, or a lead byte 0x81-0xFE and a trail
// byte 0x40-0xFE other than 0x7F.
size_t GbkSequenceLength(const std::string_view text, const size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x81 || lead == 0xFF || i + 1 >= text.size()) return 1;
    const auto trail = static_cast<unsigned char>(text[i + 1]);
    return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}

// Step must return at least 1, or the loop would not end. With a 1-byte and then a 3-byte
// character and maxBytes 3, end moves to 1, the next stop would be 4, and the result is 1.
template <typename Step>
size_t FitLength(const std::string_view text, const size_t maxBytes, Step step) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = end + step(text, end);
        if (next > maxBytes) break;
        end = next;
    }
    return end;
}

// The caller must pass a length below fieldSize and within the text, since neither is checked
// here; the fit functions called with fieldSize - 1 ensure both.
size_t CopyField(char* const field, const size_t fieldSize, const std::string_view text,
                 const size_t length) {
    if (field == nullptr || fieldSize == 0) return 0;
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
    return length;
}

}  // namespace

// The text must not view the storage of out, which is emptied before the text is read.
Charset::Result Charset::Convert(const char* const toCode, const char* const fromCode,
                                 const std::string_view text, std::string& out) {
    out.clear();
    const Converter converter(toCode, fromCode);
    if (!converter.ok()) return Result::kNoConverter;

    // GBK to UTF-8 grows by at most 3/2; start there and grow on demand.
    std::string buffer(text.size() * 2 + 16, '\0');
    // iconv takes a non-const pointer but does not write to the input.
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    size_t used = 0;
    while (true) {
        // Both are worked out anew on each pass, because a resize may move the buffer; only the
        // offset in used stays valid.
        char* outPtr = buffer.data() + used;
        size_t outLeft = buffer.size() - used;
        // iconv advances in and inLeft past what it has converted, so the next call resumes there.
        // With no input left it gets a null pointer, which makes the call a plain state reset that
        // succeeds and ends the loop.
        const size_t rc =
            iconv(converter.get(), inLeft > 0 ? &in : nullptr, &inLeft, &outPtr, &outLeft);
        used = buffer.size() - outLeft;
        if (rc != static_cast<size_t>(-1)) {
            if (inLeft == 0) break;
            continue;
        }
        // The output was full: what is converted so far stays in the buffer, and the pass repeats
        // with double the room.
        if (errno == E2BIG) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return Result::kInvalidInput;  // EILSEQ, or EINVAL: the text ends inside a character
    }
    // Flush any shift state.
    while (true) {
        char* outPtr = buffer.data() + used;
        size_t outLeft = buffer.size() - used;
        const size_t rc = iconv(converter.get(), nullptr, nullptr, &outPtr, &outLeft);
        used = buffer.size() - outLeft;
        if (rc != static_cast<size_t>(-1)) break;
        if (errno != E2BIG) return Result::kInvalidInput;
        buffer.resize(buffer.size() * 2);
    }
    // Cuts off the unused zero bytes behind the converted text.
    buffer.resize(used);
    out = std::move(buffer);
    return Result::kOk;
}

std::string Charset::GbkToUtf8(const std::string_view gbk) {
    std::string out;
    // The result can be ignored because out is empty after a failure. The caller therefore cannot
    // tell a failure from an empty input.
    Convert("UTF-8", "GBK", gbk, out);
    return out;
}

std::string Charset::Utf8ToGbk(const std::string_view utf8) {
    std::string out;
    Convert("GBK", "UTF-8", utf8, out);
    return out;
}

size_t Charset::Utf8FitLength(const std::string_view text, const size_t maxBytes) {
    return FitLength(text, maxBytes, Utf8SequenceLength);
}

size_t Charset::GbkFitLength(const std::string_view text, const size_t maxBytes) {
    return FitLength(text, maxBytes, GbkSequenceLength);
}

size_t Charset::CopyUtf8Field(char* const field, const size_t fieldSize,
                              const std::string_view text) {
    // Tested before the call below, where fieldSize - 1 would wrap around to a huge limit.
    if (fieldSize == 0) return 0;
    return CopyField(field, fieldSize, text, Utf8FitLength(text, fieldSize - 1));
}

size_t Charset::CopyGbkField(char* const field, const size_t fieldSize,
                             const std::string_view text) {
    if (fieldSize == 0) return 0;
    return CopyField(field, fieldSize, text, GbkFitLength(text, fieldSize - 1));
}

namespace {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The byte order is spelled out because plain "UTF-16" may bring a byte order mark into the text.
constexpr const char* kUtf16 = "UTF-16LE";
#else
constexpr const char* kUtf16 = "UTF-16BE";
#endif
}  // namespace

bool Charset::Utf16ToUtf8(const std::u16string_view text, std::string& out) {
    // iconv counts bytes, so three UTF-16 units become a view of six bytes.
    const std::string_view bytes(reinterpret_cast<const char*>(text.data()),
                                 text.size() * sizeof(char16_t));
    return Convert("UTF-8", kUtf16, bytes, out) == Result::kOk;
}

bool Charset::Utf8ToUtf16(const std::string_view text, std::u16string& out) {
    out.clear();
    std::string bytes;
    if (Convert(kUtf16, "UTF-8", text, bytes) != Result::kOk || bytes.size() % 2 != 0) {
        return false;
    }
    out.resize(bytes.size() / 2);
    // Here out is already sized to half the byte count, so the copy fills it exactly.
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return true;
}

bool Charset::IsValidUtf8(const std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (!IsUtf8Sequence(text, i)) return false;
        i += Utf8SequenceLength(text, i);
    }
    return true;
}

}  // namespace base
