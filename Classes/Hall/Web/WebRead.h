#pragma once
// Bounded lenient reads of web-answer fields: the device bridge's readers
// (a missing key reads as the default, a digit string as an integer, a number
// as a text) with every text cut to a limit on a character boundary and every
// list walked only up to its limit.

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

#include "Hall/Web/WebRecords.h"

namespace WebRead {

// The member, or null when absent or `object` is not an object.
const rapidjson::Value* Member(const rapidjson::Value& object, const char* key);
// The member when it is an object (an array), else null.
const rapidjson::Value* Object(const rapidjson::Value& object, const char* key);
const rapidjson::Value* Array(const rapidjson::Value& object, const char* key);

int Int(const rapidjson::Value& object, const char* key, int nDefault = 0);
int64_t Int64(const rapidjson::Value& object, const char* key, int64_t lDefault = 0);
bool Bool(const rapidjson::Value& object, const char* key, bool bDefault = false);
double Double(const rapidjson::Value& object, const char* key, double fDefault = 0.0);
std::string Text(const rapidjson::Value& object, const char* key,
                 size_t nMaxBytes = WebLimits::kMaxTextBytes);
// A value itself as a bounded text.
std::string TextOf(const rapidjson::Value& value, size_t nMaxBytes = WebLimits::kMaxTextBytes);

// A decimal prop id of a member name ("295"), or 0 when the name is not one.
int PropID(const rapidjson::Value& name);
// The members of an object as prop cells (member name = prop id, value =
// count); counts below 1 and names that are not ids are left out.
std::vector<tagPropCell> PropCells(const rapidjson::Value* object);

}  // namespace WebRead
