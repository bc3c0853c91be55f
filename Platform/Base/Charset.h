#pragma once
// Conversion between GBK (the online wire's text) and UTF-8 (every text inside
// the program), through the system's iconv, and the cuts that keep fixed-size
// wire fields from ending inside a character.
//
// Any length converts. Input that is not valid in its character set, or a
// character the other set cannot hold, fails the whole conversion: the result
// is empty (Convert reports false), never half a text.

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

class Charset {
public:
    enum class Result { kOk, kNoConverter, kInvalidInput };

    // Converts `text` from `fromCode` to `toCode` (iconv names). On failure
    // `out` is emptied.
    static Result Convert(const char* toCode, const char* fromCode, std::string_view text,
                          std::string& out);

    // Empty when the text is not valid in its set (or the other set lacks one
    // of its characters).
    static std::string GbkToUtf8(std::string_view gbk);
    static std::string Utf8ToGbk(std::string_view utf8);

    // The longest prefix of `text` of at most `maxBytes` bytes that ends on a
    // character boundary. A malformed byte counts as one character of its own.
    static size_t Utf8FitLength(std::string_view text, size_t maxBytes);
    static size_t GbkFitLength(std::string_view text, size_t maxBytes);

    // Copies into a fixed field of `fieldSize` bytes: cut to fit with room for
    // the terminator (never inside a character), always terminated. Returns the
    // bytes copied, terminator not counted. A field of size 0 is left alone.
    static size_t CopyUtf8Field(char* field, size_t fieldSize, std::string_view text);
    static size_t CopyGbkField(char* field, size_t fieldSize, std::string_view text);

    // UTF-16 in the machine's byte order (what a Java string holds) and UTF-8;
    // an unpaired surrogate or invalid UTF-8 gives false and an empty `out`.
    static bool Utf16ToUtf8(std::u16string_view text, std::string& out);
    static bool Utf8ToUtf16(std::string_view text, std::u16string& out);

    static bool IsValidUtf8(std::string_view text);
};

}  // namespace base
