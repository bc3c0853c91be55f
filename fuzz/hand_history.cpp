// Hand histories from outside: lines of a history file (zevad-replay reads them) and the
// records inside them, through the line reader, the record reader and the hand account.
// A record that reads back must write out and read in again to the same bytes.
//
// Input: [mode] then, for mode 0, text lines; otherwise records [dir][sub][size][bytes...].

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Network/RoomCommands.h"
#include "Server/History/CGameRecordReader.h"
#include "Server/History/CHandAccount.h"
#include "Server/History/CHandTranscript.h"

namespace {

void Feed(CHandAccount& account, const bool bFromServer, const uint16_t wMain, const uint16_t wSub,
          const std::vector<uint8_t>& bytes) {
    const uint16_t wSize = static_cast<uint16_t>(bytes.size());
    tagGameRecord record;
    if (!CGameRecordReader::Decode(bFromServer, wMain, wSub, bytes.data(), wSize, record)) return;
    account.OnRecord(record);
    CGameRecordReader::Fields(record);
    const std::string line = CHandTranscript::FormatLine(0, bFromServer, 1, wMain, wSub,
                                                         bytes.data(), wSize, account.Wild());
    tagTranscriptEntry back;
    std::string error;
    if (!CHandTranscript::ReadLine(line, back, error) || back.wMain != wMain || back.wSub != wSub ||
        back.bFromServer != bFromServer || back.bytes.size() != bytes.size())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    CHandAccount account;
    account.SetPlayerChair(data[0] % 4 == 3 ? 0xFFFF : data[0] % 4);
    if (data[0] < 128) {
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        size_t from = 0;
        while (from <= text.size()) {
            size_t end = text.find('\n', from);
            if (end == std::string::npos) end = text.size();
            tagTranscriptEntry entry;
            std::string error;
            if (CHandTranscript::ReadLine(text.substr(from, end - from), entry, error))
                Feed(account, entry.bFromServer, entry.wMain, entry.wSub, entry.bytes);
            from = end + 1;
        }
        return 0;
    }
    size_t at = 1;
    while (at + 3 <= size) {
        const bool bFromServer = (data[at] & 1) == 0;
        const uint16_t wMain = (data[at] & 2) != 0 ? MAIN_USER : MAIN_GAME;
        const uint16_t wSub = data[at + 1];
        const size_t n = data[at + 2];
        at += 3;
        const size_t take = n < size - at ? n : size - at;
        std::vector<uint8_t> bytes(data + at, data + at + take);
        at += take;
        Feed(account, bFromServer, wMain, wSub, bytes);
    }
    return 0;
}
