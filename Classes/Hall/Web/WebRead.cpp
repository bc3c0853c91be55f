/*
 * Reads fields and prop lists out of parsed JSON, leaving the lenient conversions to JUtility and
 * adding type checks, one shared length cut for texts and the parsing of prop ids. It holds no
 * state, so calls may come in any order.
 */
#include "Hall/Web/WebRead.h"

#include <algorithm>
#include <charconv>

#include "Base/Charset.h"
#include "Global/JUtility.h"

namespace WebRead {

const rapidjson::Value* Member(const rapidjson::Value& object, const char* const key) {
    return JUtility::findMember(object, key);
}

const rapidjson::Value* Object(const rapidjson::Value& object, const char* const key) {
    const rapidjson::Value* const value = Member(object, key);
    return value != nullptr && value->IsObject() ? value : nullptr;
}

const rapidjson::Value* Array(const rapidjson::Value& object, const char* const key) {
    const rapidjson::Value* const value = Member(object, key);
    return value != nullptr && value->IsArray() ? value : nullptr;
}

int Int(const rapidjson::Value& object, const char* const key, const int nDefault) {
    return JUtility::getIntFromJson(object, key, nDefault);
}

int64_t Int64(const rapidjson::Value& object, const char* const key, const int64_t lDefault) {
    return JUtility::getInt64FromJson(object, key, lDefault);
}

bool Bool(const rapidjson::Value& object, const char* const key, const bool bDefault) {
    return JUtility::getBoolFromJson(object, key, bDefault);
}

double Double(const rapidjson::Value& object, const char* const key, const double fDefault) {
    return JUtility::getDoubleFromJson(object, key, fDefault);
}

namespace {
std::string Bounded(std::string text, const size_t nMaxBytes) {
    // The cut may end below the limit to keep a character whole: with a limit of 4, two three-byte
    // characters come back as the first one, 3 bytes.
    if (text.size() > nMaxBytes) text.resize(base::Charset::Utf8FitLength(text, nMaxBytes));
    return text;
}
}  // namespace

std::string Text(const rapidjson::Value& object, const char* const key, const size_t nMaxBytes) {
    return Bounded(JUtility::getStringFromJson(object, key, ""), nMaxBytes);
}

std::string TextOf(const rapidjson::Value& value, const size_t nMaxBytes) {
    return Bounded(JUtility::getStringFromJson(value, ""), nMaxBytes);
}

int PropID(const rapidjson::Value& name) {
    if (!name.IsString()) return 0;
    const char* const begin = name.GetString();
    const char* const end = begin + name.GetStringLength();
    int id = 0;
    const auto [stop, error] = std::from_chars(begin, end, id);
    // The whole name must be one positive int: "295" gives 295, while "295x" stops before the end,
    // "99999999999" is out of range and "-3" fails id > 0, so those give 0.
    return error == std::errc() && stop == end && begin != end && id > 0 ? id : 0;
}

std::vector<tagPropCell> PropCells(const rapidjson::Value* const object) {
    std::vector<tagPropCell> cells;
    if (object == nullptr || !object->IsObject()) return cells;
    for (auto it = object->MemberBegin(); it != object->MemberEnd(); ++it) {
        // The limit counts cells kept, not members seen, so members skipped below do not use it
        // up.
        if (cells.size() == WebLimits::kMaxPropCells) break;
        const int id = PropID(it->name);
        // A larger count is lowered to kMaxPropCount, not dropped.
        const int count =
            std::min(JUtility::getIntFromJson(it->value, 0), WebLimits::kMaxPropCount);
        if (id > 0 && count > 0) cells.push_back({id, count});
    }
    return cells;
}

}  // namespace WebRead
