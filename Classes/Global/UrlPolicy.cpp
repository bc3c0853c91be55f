/*
 * Reduces a URL to its bare host and compares that with the accepted hosts by exact text.
 * isTrusted puts both the given URL and the home page through hostOf, so they meet in the same
 * lower-case form, without port or path.
 */
#include "Global/UrlPolicy.h"

#include <cctype>

#include "Base/SettingsStore.h"
#include "Global/AppGlobals.h"

std::string UrlPolicy::hostOf(const std::string_view url) {
    if (url.size() > kMaxUrlBytes) return {};
    std::string_view rest;
    if (url.substr(0, 7) == "http://")
        rest = url.substr(7);
    else if (url.substr(0, 8) == "https://")
        rest = url.substr(8);
    else
        return {};
    // Spaces, control characters and backslashes are refused because URL parsers differ on them
    // and could see another host than this code does.
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') return {};
    const size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (authority.find('@') != std::string_view::npos) return {};  // no user part
    std::string_view host = authority;
    // An IPv6 host has colons inside its brackets, so its port can't be cut at the first colon:
    // [::1]:80 gives [::1], while Example.com:80 gives example.com.
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string_view::npos) return {};
        host = host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    std::string out;
    for (const char c : host) {
        const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ||
                        c == '[' || c == ']' || c == ':';
        if (!ok) return {};
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

bool UrlPolicy::isTrusted(const std::string_view url) {
    const std::string host = hostOf(url);
    if (host.empty()) return false;
    if (host == hostOf(g_szHomePage)) return true;
    const std::string list = base::SettingsStore::Shared().GetString(kSettingTrustedHosts, "");
    size_t start = 0;
    while (start <= list.size()) {
        // After the last comma end is the list's size, so start then passes it and the loop ends.
        // The list "a.com, B.com" yields a.com and b.com.
        const size_t end = std::min(list.find(',', start), list.size());
        std::string item;
        for (size_t i = start; i < end; ++i)
            if (list[i] != ' ')
                item.push_back(
                    static_cast<char>(std::tolower(static_cast<unsigned char>(list[i]))));
        if (!item.empty() && item == host) return true;
        start = end + 1;
    }
    return false;
}
