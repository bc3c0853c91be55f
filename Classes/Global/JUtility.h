#pragma once
// Utilities the whole client uses: GBK/UTF-8 conversion, the MD5 digest,
// form encoding, and the lenient readers of web answers (a missing key reads
// as the default, an integer may arrive as a digit string, a text as a
// number).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rapidjson/document.h"

class JUtility {
public:
    // --- Character sets -------------------------------------------------------
    // Converts between two iconv character sets, any length. "gb2312" is read
    // as "GBK" (its superset, what the servers send). Invalid input gives "".
    static std::string doCharSetConver(const char* pszTo, const char* pszFrom,
                                       std::string_view text);
    static std::string doStringConvert_UTF8ToGBK(std::string_view text);
    static std::string doStringConvert_GBKToUTF8(std::string_view text);
    static std::string g2u(std::string_view gbk);
    static std::string u2g(std::string_view utf8);
    // Into a caller's buffer of `nOutLen` bytes, always terminated (when
    // nOutLen > 0). 0 when the whole text converted and fit; -1 when the input
    // was invalid (the buffer then holds "") or the result had to be cut (the
    // buffer holds the longest whole-character prefix).
    static int g2u(const char* pszIn, size_t nInLen, char* pszOut, size_t nOutLen);
    static int u2g(const char* pszIn, size_t nInLen, char* pszOut, size_t nOutLen);

    // --- Digests and encoding -------------------------------------------------
    // Lower-case hex MD5 of the NUL-terminated text into `pszOut` (33 bytes). A
    // null text leaves `pszOut` alone.
    static void BuildMd5(const char* pszText, char* pszOut);
    // The same; the length is not used (the text is NUL-terminated).
    static void encryptMD5(const char* pszText, size_t nLength, char* pszOut);
    static std::string md5(std::string_view text);
    // Form encoding of a value: every byte but A-Z a-z 0-9 - . _ ~ as %XX.
    static std::string percentEncode(std::string_view text);

    // --- Lenient JSON readers -------------------------------------------------
    // bool: a boolean as is, an integer as non-zero.
    static bool getBoolFromJson(const rapidjson::Value& value, bool bDefault = false);
    // int: an integer as is, a boolean as 0/1, a string by decimal conversion
    // of its leading digits ("" and "abc" give 0, out-of-range clamps).
    static int getIntFromJson(const rapidjson::Value& value, int nDefault = 0);
    static int64_t getInt64FromJson(const rapidjson::Value& value, int64_t nDefault = 0);
    // double: a number, or a non-empty string by conversion.
    static double getDoubleFromJson(const rapidjson::Value& value, double fDefault = 0.0);
    // text: a string as is, an integer as "%d"/"%lld", a double as "%f".
    static std::string getStringFromJson(const rapidjson::Value& value,
                                         const std::string& strDefault = "");

    // The same on a member of an object (the default is not optional, so a
    // text default never reads as a key); a missing key, or an `object` that
    // is not an object, gives the default.
    static bool getBoolFromJson(const rapidjson::Value& object, const char* pszKey, bool bDefault);
    static int getIntFromJson(const rapidjson::Value& object, const char* pszKey, int nDefault);
    static int64_t getInt64FromJson(const rapidjson::Value& object, const char* pszKey,
                                    int64_t nDefault);
    static double getDoubleFromJson(const rapidjson::Value& object, const char* pszKey,
                                    double fDefault);
    static std::string getStringFromJson(const rapidjson::Value& object, const char* pszKey,
                                         const std::string& strDefault);
    // The member, or null when absent (or `object` is not an object).
    static const rapidjson::Value* findMember(const rapidjson::Value& object, const char* pszKey);
};
