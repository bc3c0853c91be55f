#pragma once
// Custom avatar pictures: PNG files uploaded by their player, kept in the
// database (so that every web process serves them), handed out by user id.

#include <cstdint>
#include <string>

#include "Web/WebService.h"

namespace httplib {
struct Request;
}

namespace op {

class AvatarStore {
public:
    // The player's picture; false when there is none.
    static bool Load(Database& db, int64_t userId, std::string& png);
    // A multipart upload with "userid", "password" and the file "avatar".
    static WebService::Answer Upload(WebService& service, const httplib::Request& req,
                                     size_t maxBytes);
    // Stores a picture for the player (checked to be a PNG); the new face version.
    static int64_t Store(Database& db, int64_t userId, const std::string& png);
};

}  // namespace op
