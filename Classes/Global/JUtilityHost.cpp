// JUtility: identity and version, host actions, dates, titles, packed texts.

#include <climits>
#include <cstdlib>
#include <cstring>

#include "Base/Clock.h"
#include "Global/GameConstantsData.h"
#include "Global/IHostApplication.h"
#include "Global/JUtility.h"
#include "Global/SoundMgr.h"

namespace {

// Answers of the host that are kept after the first useful one. 0 and "" mean not known yet, so a
// host that answers so is asked again at the next call.
struct HostCache {
    std::string strUdid;
    int nVersionCode = 0;
    int nChannelCode = 0;
    std::string strVersionName;
};

HostCache& Cache() {
    static HostCache cache;
    return cache;
}

// Two or four decimal digits at a place of the text; -1 when not digits.
int Digits(const std::string_view text, const size_t at, const size_t count) {
    // Does no bounds check of its own: the caller must make sure that `at + count` stays within
    // the text.
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::string JUtility::getUDID(const bool bRefresh) {
    HostCache& cache = Cache();
    if (bRefresh || cache.strUdid.empty()) {
        std::string id = HostApplication::get().GetUUID();
        // The fallback id is hashed like a real one, so all devices without an id share one
        // digest.
        if (id.empty()) id = kNoDeviceId;
        cache.strUdid = md5(id);
    }
    return cache.strUdid;
}

int JUtility::getVersionCode() {
    HostCache& cache = Cache();
    if (cache.nVersionCode == 0) cache.nVersionCode = HostApplication::get().getVersionCode();
    return cache.nVersionCode;
}

int JUtility::getChannelCode() {
    HostCache& cache = Cache();
    if (cache.nChannelCode == 0) cache.nChannelCode = HostApplication::get().getChannelCode();
    return cache.nChannelCode;
}

std::string JUtility::getVersionName() {
    HostCache& cache = Cache();
    if (cache.strVersionName.empty()) {
        cache.strVersionName = HostApplication::get().getVersionName();
    }
    return cache.strVersionName;
}

// Not cached, unlike the version name: each call asks the host.
std::string JUtility::getChannel() {
    return HostApplication::get().getChannel();
}

std::string JUtility::getAppName() {
    return HostApplication::get().getAppName();
}

void JUtility::resetHostCaches() {
    // Without this, values kept from an earlier host would go on being returned after another one
    // is installed.
    Cache() = HostCache();
}

bool JUtility::read_nickname(std::string& dst, const unsigned char* const pBuffer,
                             const size_t nBufferSize, const size_t nPosition) {
    dst.clear();
    // The order of the tests matters: once `nPosition` is known to lie within the buffer, the
    // unsigned subtraction cannot wrap round.
    if (pBuffer == nullptr || nPosition > nBufferSize || nBufferSize - nPosition < 4) return false;
    // The low byte comes first, so 05 00 means 5. The two bytes after it are skipped, and such a
    // text needs 4 + 5 = 9 bytes from `nPosition` on.
    const size_t length = pBuffer[nPosition] | (static_cast<size_t>(pBuffer[nPosition + 1]) << 8);
    if (nBufferSize - nPosition - 4 < length) return false;
    dst.assign(reinterpret_cast<const char*>(pBuffer + nPosition + 4), length);
    return true;
}

// Commas stand only between items, and those inside an item are not escaped: "a" and "b,c" give
// "a,b,c". An empty list gives "".
std::string JUtility::join_string_vector(const std::vector<std::string>& list) {
    std::string joined;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) joined += ',';
        joined += list[i];
    }
    return joined;
}

int JUtility::parseInt(const char* const pszText) {
    if (pszText == nullptr) return 0;
    const long long value = std::strtoll(pszText, nullptr, 10);
    // For a huge text strtoll already stops at the 64-bit limits, and these tests then bring the
    // value into the int range.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int64_t JUtility::getServerNow() {
    const int64_t now = base::Clock::UnixTime();
    const long delta = GameConstantsData::getInstance()->getDeltaTimeMillisWithServer();
    // A difference exactly at the limit, on either side, already counts as unknown.
    if (delta <= -GameConstantsData::kMaxServerDelta || delta >= GameConstantsData::kMaxServerDelta)
        return now;
    return now - delta;
}

std::tm JUtility::getCurDate() {
    const std::time_t now = static_cast<std::time_t>(getServerNow());
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

int64_t JUtility::getDate(const std::string_view text) {
    // "2024-03-05 14:07" has 16 characters. The last digits are read at 14 and 15, so this one
    // test covers all the Digits calls below.
    if (text.size() < 16) return -1;
    // The separators are not looked at: "2024/03/05 14:07" reads the same as the form with dashes.
    const int year = Digits(text, 0, 4);
    const int month = Digits(text, 5, 2);
    const int day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2);
    const int minute = Digits(text, 14, 2);
    // Digits returns -1 for anything that is not a number, and the lower bounds here catch it.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59) {
        return -1;
    }
    std::tm moment{};
    // A tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    // A negative value lets mktime find out whether summer time applies; 0 would move summer dates
    // by an hour.
    moment.tm_isdst = -1;
    const std::time_t t = std::mktime(&moment);
    return t == static_cast<std::time_t>(-1) ? -1 : static_cast<int64_t>(t);
}

int64_t JUtility::getLeftTime(const std::string_view text) {
    const int64_t moment = getDate(text);
    // A negative moment is the failure value of getDate and must not enter the subtraction, or a
    // bad text would look like a time long past.
    return moment < 0 ? 0 : moment - getServerNow();
}

// The table must stay in rising order, because the first entry whose limit is not below the value
// wins. The limits are inclusive: 100 still gets the second title and 101 the third. Zero and
// negative values get the first, and anything above 300000 gets the title after the loop.
std::string JUtility::getUserTitle(const long long nValue) {
    static const struct {
        long long upTo;
        const char* title;
    } kTitles[] = {
        {0, "街头乞丐"},     {100, "平民百姓"},   {300, "小商小贩"},  {1000, "富家公子"},
        {2000, "家财万贯"},  {4000, "财大气粗"},  {8000, "富甲天下"}, {15000, "钦差大臣"},
        {30000, "皇亲国戚"}, {50000, "宰相大人"}, {80000, "三皇子"},  {150000, "二皇子"},
        {300000, "太子"},
    };
    for (const auto& entry : kTitles) {
        if (nValue <= entry.upTo) return entry.title;
    }
    return "皇上";
}

bool JUtility::SmsPay(const int nUserId, const int nPrice, const int nPayFor, const int nItemId,
                      const int nExtra) {
    return HostApplication::get().SDKSmsPay(nUserId, nPrice, nPayFor, nItemId, nExtra);
}

bool JUtility::UserRecharge(const char* const pszUserId, const char* const pszAccount,
                            const int nPrice, const int nPayFor, const int nItemId,
                            const int nExtra) {
    // A null account is replaced by "" because a std::string cannot be built from a null pointer.
    return HostApplication::get().SDKRecharge(parseInt(pszUserId),
                                              pszAccount != nullptr ? pszAccount : "", nPrice,
                                              nPayFor, nItemId, nExtra);
}

bool JUtility::uploadAvatar(const int nUserId, const std::string& strText1,
                            const std::string& strText2) {
    // With no host installed the default host answers false, so the caller can tell that no upload
    // was started.
    return HostApplication::get().UploadAvatar(nUserId, strText1, strText2);
}

void JUtility::doGameQuitEvent() {
    SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
    // With no host installed this does nothing, and only the click sound has been asked for.
    HostApplication::get().backButtonClicked();
}
