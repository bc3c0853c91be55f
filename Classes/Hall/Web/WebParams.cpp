/*
 * Builds a request's parameter string by appending in place; integers become decimal text first,
 * so adding 5 as "a" after "x=1" gives "x=1&a=5". Names go in unencoded.
 */
#include "Hall/Web/WebParams.h"

#include "Global/JUtility.h"
#include "Hall/HallGlobals.h"

WebParams& WebParams::add(const std::string_view name, const std::string_view value) {
    if (!m_text.empty()) m_text += '&';
    m_text.append(name);
    m_text += '=';
    m_text += JUtility::percentEncode(value);
    return *this;
}

WebParams& WebParams::add(const std::string_view name, const int64_t value) {
    return add(name, std::string_view(std::to_string(value)));
}

const char* WebParams::PlayerID() {
    return g_pszUserID;
}

const char* WebParams::PlayerDigest() {
    return g_pszUserPassword;
}
