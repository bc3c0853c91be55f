// Web answers through the lenient JSON readers, and arbitrary bytes through
// the GBK / UTF-8 conversions and the whole-character cuts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Base/Charset.h"
#include "Base/Log.h"
#include "Global/JUtility.h"
#include "rapidjson/document.h"

namespace {

// The same input is used twice: as JSON, walked value by value, and as raw text for the charset
// functions. ReadAll calls each typed getter on each value whether or not the type fits, so
// mismatches are exercised as much as matches. Its depth test bounds the recursion: a value at
// depth 33 is still read, but its children are not. In the text half a broken property ends in
// abort(), which the fuzzer reports as a crash.
void ReadAll(const rapidjson::Value& value, const int depth) {
    JUtility::getBoolFromJson(value, true);
    JUtility::getIntFromJson(value, -1);
    JUtility::getInt64FromJson(value, -1);
    JUtility::getDoubleFromJson(value, -1.0);
    JUtility::getStringFromJson(value, "d");
    if (depth > 32) return;
    if (value.IsObject()) {
        for (const auto& member : value.GetObject()) {
            const std::string key(member.name.GetString(), member.name.GetStringLength());
            JUtility::getIntFromJson(value, key.c_str(), 0);
            JUtility::getStringFromJson(value, key.c_str(), "");
            ReadAll(member.value, depth + 1);
        }
    } else if (value.IsArray()) {
        for (const auto& item : value.GetArray()) ReadAll(item, depth + 1);
    }
}

// The cut may exceed neither the limit nor the text. For valid UTF-8 it may not split a character
// either: a three-byte character with max 2 must give 0. Invalid input gets the length check only.
void CheckCut(const std::string_view text, const size_t max, const bool gbk) {
    const size_t n =
        gbk ? base::Charset::GbkFitLength(text, max) : base::Charset::Utf8FitLength(text, max);
    if (n > max || n > text.size()) std::abort();
    // A cut of valid UTF-8 is valid UTF-8.
    if (!gbk && base::Charset::IsValidUtf8(text) && !base::Charset::IsValidUtf8(text.substr(0, n)))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    base::Log::SetLevel(base::LogLevel::Off);  // every invalid text is logged
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, const size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    rapidjson::Document doc;
    // The length is passed because fuzz input has no terminating zero.
    doc.Parse(bytes.data(), bytes.size());
    if (!doc.HasParseError()) ReadAll(doc, 0);

    const std::string utf8 = JUtility::g2u(bytes);
    if (!base::Charset::IsValidUtf8(utf8)) std::abort();
    if (!utf8.empty() && JUtility::u2g(utf8) != bytes) std::abort();  // GBK round trip
    // Now the same bytes are taken as UTF-8. An empty result is not compared, but a non-empty one
    // must convert back exactly.
    const std::string gbk = JUtility::u2g(bytes);
    if (!gbk.empty() && JUtility::g2u(gbk) != bytes) std::abort();

    char field[33];
    JUtility::g2u(bytes.data(), bytes.size(), field, sizeof field);
    // The field is read as a C string, so the text and its terminator must both fit in the 33
    // bytes.
    if (!base::Charset::IsValidUtf8(field)) std::abort();
    JUtility::u2g(bytes.data(), bytes.size(), field, sizeof field);
    // Gives limits from 0 to 39, for example 5 for a first byte of 45; empty input has no first
    // byte to read.
    const size_t max = size > 0 ? data[0] % 40 : 0;
    CheckCut(bytes, max, true);
    CheckCut(bytes, max, false);
    return 0;
}
