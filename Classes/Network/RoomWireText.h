#pragma once
// The texts of the room records an online room server sends go out in GBK; the local
// service keeps them in UTF-8, so the server's connection converts them on the way out.
// Texts travel in the user record's name, the sit-failed and logon-failure records and the
// system and game messages. Chat is relayed unchanged, as clients send it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace room {

// The record with its texts in GBK, in out. False when the record carries no text (or is
// not a well-formed record of its kind): it then goes out as it is. A character GBK lacks
// becomes '?'.
bool TextsToGbk(uint16_t wMainCmdID, uint16_t wSubCmdID, const void* pData, uint16_t wDataSize,
                std::vector<uint8_t>& out);

// A UTF-8 text in GBK, '?' for each character GBK lacks (and for each malformed byte).
std::string Utf8ToGbkText(std::string_view utf8);

}  // namespace room
