#pragma once
// Utilities the whole client uses: device identity and the host's version
// and channel, GBK/UTF-8 conversion, the MD5 digest, form encoding, the
// lenient readers of web answers (a missing key reads as the default, an
// integer may arrive as a digit string, a text as a number), dates on the
// server's clock, player titles, avatar, gender, identity and title pictures,
// and the host actions. Main thread only.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Texture.h"
#include "rapidjson/document.h"

namespace engine {
class Sprite;
}

class JUtility {
public:
    static constexpr const char* kNoDeviceId = "Android Device";

    // --- Identity and version -------------------------------------------------
    // The MD5 hex digest of the host's device id ("Android Device" when the
    // host has none). Cached: `bRefresh` asks the host again.
    static std::string getUDID(bool bRefresh = false);
    // The first non-zero code and the first non-empty name are kept.
    static int getVersionCode();
    static int getChannelCode();
    static std::string getVersionName();
    static std::string getChannel();
    static std::string getAppName();
    // Forgets the cached host values (tests, a new host).
    static void resetHostCaches();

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

    // Copies a text stored as a 16-bit length at `nPosition` followed, 4
    // bytes after `nPosition`, by its bytes. False (and `dst` empty) when the
    // buffer is too short for what the length says.
    static bool read_nickname(std::string& dst, const unsigned char* pBuffer, size_t nBufferSize,
                              size_t nPosition);
    static std::string join_string_vector(const std::vector<std::string>& list);
    // Leading decimal digits of a text as an int, clamped; null or no digits: 0.
    static int parseInt(const char* pszText);

    // --- Digests and encoding -------------------------------------------------
    // Lower-case hex MD5 of the NUL-terminated text into `pszOut` (33 bytes). A
    // null text leaves `pszOut` alone.
    static void BuildMd5(const char* pszText, char* pszOut);
    // The same; the length is not used (the text is NUL-terminated).
    static void encryptMD5(const char* pszText, size_t nLength, char* pszOut);
    static std::string md5(std::string_view text);
    // Form encoding of a value: every byte but A-Z a-z 0-9 - . _ ~ as %XX.
    static std::string percentEncode(std::string_view text);

    // --- Dates -----------------------------------------------------------------
    // The server's clock: local time minus the known difference to the server
    // (the local clock while the difference is unknown). Seconds since 1970.
    static int64_t getServerNow();
    // Local calendar time of getServerNow().
    static std::tm getCurDate();
    // "YYYY-MM-DD HH:MM" (anything after the minutes is ignored) as local
    // time; -1 when the text is shorter or not such a date.
    static int64_t getDate(std::string_view text);
    // Seconds from the server's now until that time (negative when past; 0
    // for a text that is no date).
    static int64_t getLeftTime(std::string_view text);

    // --- Titles and pictures --------------------------------------------------
    static std::string getUserTitle(long long nValue);
    // 1-4 female, 5-8 male pictures, else the default one.
    static std::string getAvatarFile(int nFaceId);
    static engine::TexturePtr getAvatarTexure(int nFaceId);
    // A round 150 x 150 copy through the mask "res/headPic/150x150.png"; null
    // gives null; a picture that cannot be read gives itself back.
    static engine::TexturePtr getCircleAvatarTexture(const engine::TexturePtr& texture);
    static engine::TexturePtr getGenderTexture(int nGender);
    static engine::TexturePtr getIdentityTexure(bool bLandlord);
    // The title badge of levels 200-204 with its three twinkling stars; null
    // for any other level.
    static std::shared_ptr<engine::Sprite> getTitleSprite(int nLevel, int nVariant);
    static std::string getTitlePicture(int nLevel, int nVariant);

    // --- Host actions (false when the host cannot be asked) -----------------
    static bool SmsPay(int nUserId, int nPrice, int nPayFor, int nItemId, int nExtra);
    // The user id text is read as a decimal integer (null or not a number: 0).
    static bool UserRecharge(const char* pszUserId, const char* pszAccount, int nPrice, int nPayFor,
                             int nItemId, int nExtra);
    static bool uploadAvatar(int nUserId, const std::string& strText1, const std::string& strText2);
    // The click sound, then the host's back button (its quit dialog).
    static void doGameQuitEvent();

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
