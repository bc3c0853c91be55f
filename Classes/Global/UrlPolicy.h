#pragma once
// URLs that the web service hands out (the update page, the avatar prefix)
// are used only when they are http or https and point at a trusted host: the
// web root's own host, or one listed in the setting "TrustedUrlHosts"
// (host names separated by commas).

#include <string>
#include <string_view>

class UrlPolicy {
public:
    static constexpr const char* kSettingTrustedHosts = "TrustedUrlHosts";
    static constexpr size_t kMaxUrlBytes = 1024;

    // The lower-case host of an http or https URL; "" when the text is not one.
    static std::string hostOf(std::string_view url);
    static bool isTrusted(std::string_view url);
};
