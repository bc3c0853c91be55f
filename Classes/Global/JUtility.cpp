/*
 * Converts text between character sets, hashes and percent-encodes it, and reads loosely typed
 * JSON. Conversions that return a string end in doCharSetConver, which logs a failure, while those
 * that fill a caller's buffer end in ConvertInto, which returns -1. The keyed JSON readers first
 * find the member and then hand it to the reader for a bare value, so both forms follow the same
 * type rules. Nothing is cached between calls.
 */
#include "Global/JUtility.h"

#include <curl/curl.h>
#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Base/Charset.h"
#include "Base/Log.h"
#include "Global/MD5.h"

namespace {

// The comparison ignores case, so "GB2312" becomes "GBK" as well; other names pass unchanged. A
// null name becomes "", so a real string goes on to the converter.
const char* CharsetName(const char* const name) {
    if (name == nullptr) return "";
    return strcasecmp(name, "gb2312") == 0 ? "GBK" : name;
}

// Converts into a caller's buffer; see JUtility::g2u.
int ConvertInto(const char* const to, const char* const from, const char* const in,
                const size_t inLen, char* const out, const size_t outLen) {
    if (out == nullptr || outLen == 0) return -1;
    // Terminated before the input is looked at, so a failed call leaves an empty text and not the
    // buffer's old contents.
    out[0] = '\0';
    if (in == nullptr) return -1;
    std::string converted;
    if (base::Charset::Convert(to, from, std::string_view(in, inLen), converted) !=
        base::Charset::Result::kOk) {
        return -1;
    }
    // Where a text may be cut depends on its encoding, so the target set picks the copier. The
    // name is compared exactly, so callers must spell it "UTF-8".
    const size_t copied = std::strcmp(to, "UTF-8") == 0
                              ? base::Charset::CopyUtf8Field(out, outLen, converted)
                              : base::Charset::CopyGbkField(out, outLen, converted);
    // A copy shorter than the converted text was cut, which counts as a failure even though the
    // buffer holds readable text.
    return copied == converted.size() ? 0 : -1;
}

// Leading decimal digits of a text (optional sign and spaces), clamped.
int64_t DecimalPrefix(const rapidjson::Value& value) {
    const std::string text(value.GetString(), value.GetStringLength());
    errno = 0;
    // Conversion stops at the first character that does not fit: "12abc" gives 12 and "-7 days"
    // gives -7.
    return std::strtoll(text.c_str(), nullptr, 10);  // ERANGE clamps to the limits
}

// Used after DecimalPrefix, whose 64-bit result may not fit an int: "3000000000" becomes
// 2147483647, where a plain cast would give a negative number.
int ClampInt(const int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

// Failures are only logged, and the text is returned as Convert left it. A caller that must know
// whether a GBK/UTF-8 conversion worked should use the buffer forms of g2u and u2g.
std::string JUtility::doCharSetConver(const char* const pszTo, const char* const pszFrom,
                                      const std::string_view text) {
    std::string out;
    switch (base::Charset::Convert(CharsetName(pszTo), CharsetName(pszFrom), text, out)) {
        case base::Charset::Result::kOk:
            break;
        case base::Charset::Result::kNoConverter:
            base::Log::Error("ERROR: doCharSetConver unable to open libiconv.");
            break;
        case base::Charset::Result::kInvalidInput:
            base::Log::Error("ERROR: doCharSetConver unable to conver anything.");
            break;
    }
    return out;
}

std::string JUtility::doStringConvert_UTF8ToGBK(const std::string_view text) {
    return doCharSetConver("GBK", "UTF-8", text);
}

std::string JUtility::doStringConvert_GBKToUTF8(const std::string_view text) {
    return doCharSetConver("UTF-8", "GBK", text);
}

std::string JUtility::g2u(const std::string_view gbk) {
    return doStringConvert_GBKToUTF8(gbk);
}

std::string JUtility::u2g(const std::string_view utf8) {
    return doStringConvert_UTF8ToGBK(utf8);
}

int JUtility::g2u(const char* const pszIn, const size_t nInLen, char* const pszOut,
                  const size_t nOutLen) {
    return ConvertInto("UTF-8", "GBK", pszIn, nInLen, pszOut, nOutLen);
}

int JUtility::u2g(const char* const pszIn, const size_t nInLen, char* const pszOut,
                  const size_t nOutLen) {
    return ConvertInto("GBK", "UTF-8", pszIn, nInLen, pszOut, nOutLen);
}

void JUtility::BuildMd5(const char* const pszText, char* const pszOut) {
    if (pszText == nullptr || pszOut == nullptr) {
        base::Log::Error("assertion failed: BuildMd5 needs a text and an output");
        return;
    }
    const std::string hex = MD5::hexDigest(pszText);
    // The extra byte takes the terminator along: 32 hex digits and the NUL. The caller must
    // provide that room.
    std::memcpy(pszOut, hex.c_str(), hex.size() + 1);
}

void JUtility::encryptMD5(const char* const pszText, const size_t /*nLength*/, char* const pszOut) {
    BuildMd5(pszText, pszOut);
}

std::string JUtility::md5(const std::string_view text) {
    return MD5::hexDigest(text);
}

std::string JUtility::percentEncode(const std::string_view text) {
    // curl takes a length of 0 to mean that it should measure the text itself, which would read
    // past an empty view that has no terminator.
    if (text.empty()) return {};
    // The length is passed to curl as an int, so a larger size would not survive the cast.
    if (text.size() > static_cast<size_t>(INT_MAX)) return {};
    char* const escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (escaped == nullptr) return {};
    std::string out(escaped);
    // The text was allocated by curl and must be released by curl, after `out` has its own copy.
    curl_free(escaped);
    return out;
}

// Strings and fractions are not converted: "1" and 1.0 both give the default. The unsigned test is
// for integers above the int64 maximum, which IsInt64 rejects.
bool JUtility::getBoolFromJson(const rapidjson::Value& value, const bool bDefault) {
    if (value.IsBool()) return value.GetBool();
    if (value.IsInt64()) return value.GetInt64() != 0;
    if (value.IsUint64()) return value.GetUint64() != 0;
    return bDefault;
}

// Only strings are clamped. A number that IsInt rejects, such as 3.5 or 3000000000, gives the
// default.
int JUtility::getIntFromJson(const rapidjson::Value& value, const int nDefault) {
    if (value.IsInt()) return value.GetInt();
    if (value.IsBool()) return value.GetBool() ? 1 : 0;
    if (value.IsString()) return ClampInt(DecimalPrefix(value));
    return nDefault;
}

// Booleans have no branch here and give the default, unlike in getIntFromJson. Digit strings keep
// the full 64-bit range.
int64_t JUtility::getInt64FromJson(const rapidjson::Value& value, const int64_t nDefault) {
    if (value.IsInt64()) return value.GetInt64();
    if (value.IsString()) return DecimalPrefix(value);
    return nDefault;
}

double JUtility::getDoubleFromJson(const rapidjson::Value& value, const double fDefault) {
    if (value.IsNumber()) return value.GetDouble();
    // An empty string gives the default, but a string that does not start with a number gives 0.0,
    // because strtod then converts nothing.
    if (value.IsString() && value.GetStringLength() > 0) {
        const std::string text(value.GetString(), value.GetStringLength());
        return std::strtod(text.c_str(), nullptr);
    }
    return fDefault;
}

std::string JUtility::getStringFromJson(const rapidjson::Value& value,
                                        const std::string& strDefault) {
    // Large enough for the longest case: "%f" prints the largest double as 309 digits, a point and
    // 6 decimals, 316 characters plus a sign and the terminator.
    char buffer[512];
    if (value.IsString()) return std::string(value.GetString(), value.GetStringLength());
    // The integer tests go from narrow to wide, so "%llu" is reached only by values above the
    // int64 maximum. Booleans, null, arrays and objects fall through to the default.
    if (value.IsInt()) {
        std::snprintf(buffer, sizeof buffer, "%d", value.GetInt());
    } else if (value.IsInt64()) {
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value.GetInt64()));
    } else if (value.IsUint64()) {
        std::snprintf(buffer, sizeof buffer, "%llu",
                      static_cast<unsigned long long>(value.GetUint64()));
    } else if (value.IsDouble()) {
        // There are always six decimals: 1.5 becomes "1.500000".
        std::snprintf(buffer, sizeof buffer, "%f", value.GetDouble());
    } else {
        return strDefault;
    }
    return buffer;
}

const rapidjson::Value* JUtility::findMember(const rapidjson::Value& object,
                                             const char* const pszKey) {
    // FindMember may only be called on an object, so the type is tested first. The returned
    // pointer leads into `object` and holds only while that value is neither changed nor
    // destroyed.
    if (pszKey == nullptr || !object.IsObject()) return nullptr;
    const auto it = object.FindMember(pszKey);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

bool JUtility::getBoolFromJson(const rapidjson::Value& object, const char* const pszKey,
                               const bool bDefault) {
    const rapidjson::Value* const v = findMember(object, pszKey);
    // The default is passed on as well, so a member of a type the reader cannot use gives the same
    // result as a missing one.
    return v != nullptr ? getBoolFromJson(*v, bDefault) : bDefault;
}

int JUtility::getIntFromJson(const rapidjson::Value& object, const char* const pszKey,
                             const int nDefault) {
    const rapidjson::Value* const v = findMember(object, pszKey);
    return v != nullptr ? getIntFromJson(*v, nDefault) : nDefault;
}

int64_t JUtility::getInt64FromJson(const rapidjson::Value& object, const char* const pszKey,
                                   const int64_t nDefault) {
    const rapidjson::Value* const v = findMember(object, pszKey);
    return v != nullptr ? getInt64FromJson(*v, nDefault) : nDefault;
}

double JUtility::getDoubleFromJson(const rapidjson::Value& object, const char* const pszKey,
                                   const double fDefault) {
    const rapidjson::Value* const v = findMember(object, pszKey);
    return v != nullptr ? getDoubleFromJson(*v, fDefault) : fDefault;
}

std::string JUtility::getStringFromJson(const rapidjson::Value& object, const char* const pszKey,
                                        const std::string& strDefault) {
    const rapidjson::Value* const v = findMember(object, pszKey);
    // With {"n": 7} the key "n" gives "7"; a member that is null gives the default.
    return v != nullptr ? getStringFromJson(*v, strDefault) : strDefault;
}
