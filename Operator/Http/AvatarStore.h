#pragma once
// Custom avatar pictures: PNG files uploaded by their player, kept in the
// database (so that every web process serves them), handed out by user id.

#include <cstdint>
#include <string>

#include "Web/WebService.h"

namespace op {

class AvatarStore {
public:
    // The player's picture; false when there is none.
    static bool Load(Database& db, int64_t userId, std::string& png);
    // A form body "userid=..&password=..&avatar=BASE64" (the PNG in base64).
    static WebService::Answer Upload(WebService& service, const std::string& body,
                                     const std::string& address, size_t maxBytes);
    // Stores a picture for the player (Refusal unless it is a PNG); the new face version.
    static int64_t Store(Database& db, int64_t userId, const std::string& png);
};

}  // namespace op
