/*
 * Turns each record exchanged between server and client into one line of JSON, and such a line
 * back into a record. Writing runs from Open, which starts an empty file, through Write, which
 * formats each record and gathers the lines in memory, to Flush, which appends them to the file.
 * The wild card is remembered from one record to the next, so records must be written in the order
 * they were exchanged for cards to be shown rightly. Reading takes the raw bytes from the hex text
 * and ignores the decoded fields, which serve human readers.
 */
#include "Server/History/CHandTranscript.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Logic/CardText.h"
#include "Network/PacketHead.h"
#include "Network/RoomCommands.h"
#include "Server/History/CGameRecordReader.h"

namespace {

// FormatLine writes these two words and ReadLine accepts no others, so changing one makes
// transcripts already written unreadable.
constexpr const char* kToClient = "server-to-client";
constexpr const char* kToServer = "client-to-server";
constexpr size_t kFlushBytes = 256 * 1024;

// Gives UTC, to the millisecond: 1500 becomes 1970-01-01T00:00:01.500Z. strftime has no
// milliseconds, so they are added at the offset it returns.
std::string TimeText(const uint64_t qwUnixMs) {
    const time_t seconds = static_cast<time_t>(qwUnixMs / 1000);
    tm parts{};
    gmtime_r(&seconds, &parts);
    char text[40];
    const size_t n = std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &parts);
    std::snprintf(text + n, sizeof(text) - n, ".%03uZ", static_cast<unsigned>(qwUnixMs % 1000));
    return text;
}

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void WriteCard(Writer& w, const int64_t value, const uint8_t cbWild) {
    w.String(cardtext::ShowCard(static_cast<uint8_t>(value), cbWild).c_str());
}

// Writes one name and value pair; the caller must have an object open. The single-value kinds read
// with at(0), which throws if the field holds no value.
void WriteField(Writer& w, const tagRecordField& field, const uint8_t cbWild) {
    w.Key(field.pszName);
    switch (field.kind) {
        case tagRecordField::Kind::Number:
            w.Int64(field.values.at(0));
            break;
        case tagRecordField::Kind::Chair:
            // 0xFFFF means no chair and is written as null, as for the record's own chair in
            // FormatLine.
            if (field.values.at(0) == 0xFFFF)
                w.Null();
            else
                w.Int64(field.values.at(0));
            break;
        case tagRecordField::Kind::CardType:
            w.String(cardtext::TypeName(static_cast<uint8_t>(field.values.at(0))));
            break;
        case tagRecordField::Kind::Cards:
            w.StartArray();
            for (const int64_t value : field.values) WriteCard(w, value, cbWild);
            w.EndArray();
            break;
        case tagRecordField::Kind::Numbers:
            w.StartArray();
            for (const int64_t value : field.values) w.Int64(value);
            w.EndArray();
            break;
        // The hands lie flat in one list, each preceded by its card count: 2, a, b, 1, c gives
        // [[a, b], [c]]. A count of 0 gives an empty array, and one larger than what remains stops
        // at the end of the values.
        case tagRecordField::Kind::Hands: {
            w.StartArray();
            size_t i = 0;
            while (i < field.values.size()) {
                const size_t n = static_cast<size_t>(field.values[i++]);
                w.StartArray();
                for (size_t k = 0; k < n && i < field.values.size(); ++k)
                    WriteCard(w, field.values[i++], cbWild);
                w.EndArray();
            }
            w.EndArray();
            break;
        }
    }
}

// Takes both cases, though FormatLine writes lower case; -1 marks any other character.
int HexDigit(const char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

}  // namespace

// Opening with "w" creates the file or empties an existing one, and shows at once whether the path
// can be written. The file is closed again because Flush reopens it to append. On failure the
// former path and pending lines stay as they were.
bool CHandTranscript::Open(const std::string& strPath, std::string& error) {
    FILE* const pFile = std::fopen(strPath.c_str(), "w");
    if (pFile == nullptr) {
        error = "cannot create " + strPath + ": " + std::strerror(errno);
        return false;
    }
    std::fclose(pFile);
    m_strPath = strPath;
    m_strPending.clear();
    m_strError.clear();
    return true;
}

// Builds the whole line, newline included, without touching any member; the wild card comes in as
// an argument.
std::string CHandTranscript::FormatLine(const uint64_t qwUnixMs, const bool bFromServer,
                                        const uint16_t wChair, const uint16_t wMain,
                                        const uint16_t wSub, const void* const pData,
                                        const uint16_t wSize, const uint8_t cbWild) {
    // A copy, because Redact works on the bytes in place and the caller's record must stay as it
    // is. A null pointer or a size of 0 gives an empty record.
    std::vector<uint8_t> bytes;
    if (pData != nullptr && wSize > 0) {
        const auto* const p = static_cast<const uint8_t*>(pData);
        bytes.assign(p, p + wSize);
    }
    // Must come before Decode: both the fields and the hex text are made from these bytes, so a
    // later call would leave the fields showing what was redacted.
    const bool bRedacted = CGameRecordReader::Redact(bFromServer, wMain, wSub, bytes.data(),
                                                     static_cast<uint16_t>(bytes.size()));
    tagGameRecord record;
    const bool bDecoded = CGameRecordReader::Decode(bFromServer, wMain, wSub, bytes.data(),
                                                    static_cast<uint16_t>(bytes.size()), record);
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("time");
    w.String(TimeText(qwUnixMs).c_str());
    w.Key("dir");
    w.String(bFromServer ? kToClient : kToServer);
    w.Key("chair");
    if (wChair == 0xFFFF)
        w.Null();
    else
        w.Uint(wChair);
    w.Key("main");
    w.Uint(wMain);
    w.Key("sub");
    w.Uint(wSub);
    w.Key("command");
    w.String(record.pszCommand);
    // A record that can't be decoded still gets its line with the hex bytes; only one of the
    // game's main command is also marked with an error.
    if (bDecoded) {
        w.Key("fields");
        w.StartObject();
        for (const tagRecordField& field : CGameRecordReader::Fields(record))
            WriteField(w, field, cbWild);
        w.EndObject();
    } else if (wMain == MAIN_GAME) {
        w.Key("error");
        w.String("the record's size does not fit its command");
    }
    if (bRedacted) {
        w.Key("redacted");
        w.Bool(true);
    }
    w.Key("hex");
    std::string hex;
    static constexpr char kDigits[] = "0123456789abcdef";
    // High digit first, the order ReadLine expects: 0x3c becomes "3c".
    for (const uint8_t b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    w.String(hex.c_str(), static_cast<rapidjson::SizeType>(hex.size()));
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

void CHandTranscript::Write(const uint64_t qwUnixMs, const bool bFromServer, const uint16_t wChair,
                            const uint16_t wMain, const uint16_t wSub, const void* const pData,
                            const uint16_t wSize) {
    if (!IsOpen()) return;
    const bool bGame = bFromServer && wMain == MAIN_GAME;
    // The wild card is updated before the line is formatted. A deal therefore never shows the last
    // hand's wild card, and the record that reveals a new one is already written with it.
    if (bGame && wSub == SUB_S_SEND_CARD) m_cbWild = 0;
    if (bGame && wSub == SUB_S_LORD_BRIGHT_CARD && pData != nullptr && wSize >= 2)
        m_cbWild = static_cast<const uint8_t*>(pData)[1];
    m_strPending += FormatLine(qwUnixMs, bFromServer, wChair, wMain, wSub, pData, wSize, m_cbWild);
    // The end of a hand sends its lines to the file at once; within a hand the size limit bounds
    // what is held in memory.
    if ((bGame && wSub == SUB_S_GAME_END) || m_strPending.size() >= kFlushBytes) Flush();
}

// Returns false once any write has failed since Open, even if a later one succeeds, because only
// Open clears the error.
bool CHandTranscript::Flush() {
    if (!IsOpen() || m_strPending.empty()) return m_strError.empty();
    FILE* const pFile = std::fopen(m_strPath.c_str(), "a");
    bool bOk = pFile != nullptr;
    if (bOk) {
        bOk =
            std::fwrite(m_strPending.data(), 1, m_strPending.size(), pFile) == m_strPending.size();
        // fclose stands first so that the file is closed even after a short write. Its result
        // counts too, since buffered bytes may only reach the file here.
        bOk = std::fclose(pFile) == 0 && bOk;
    }
    if (!bOk) {
        // The pending lines are kept, so the next Flush tries them again.
        m_strError = "cannot write " + m_strPath + ": " + std::strerror(errno);
        return false;
    }
    m_strPending.clear();
    return m_strError.empty();
}

// Parses one line, with or without its newline. On failure it sets the error and returns false,
// and out may be partly filled.
bool CHandTranscript::ReadLine(const std::string& line, tagTranscriptEntry& out,
                               std::string& error) {
    out = tagTranscriptEntry{};
    rapidjson::Document doc;
    doc.Parse(line.c_str(), line.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        error = "not a JSON object";
        return false;
    }
    const auto text = [&doc](const char* key) -> const rapidjson::Value* {
        const auto it = doc.FindMember(key);
        return it != doc.MemberEnd() && it->value.IsString() ? &it->value : nullptr;
    };
    // Refuses negative numbers, fractions and anything above 65535, so the cast can't cut a value
    // short.
    const auto word = [&doc](const char* key, uint16_t& value) {
        const auto it = doc.FindMember(key);
        if (it == doc.MemberEnd() || !it->value.IsUint() || it->value.GetUint() > 0xFFFF)
            return false;
        value = static_cast<uint16_t>(it->value.GetUint());
        return true;
    };
    const rapidjson::Value* const dir = text("dir");
    if (dir == nullptr || (std::strcmp(dir->GetString(), kToClient) != 0 &&
                           std::strcmp(dir->GetString(), kToServer) != 0)) {
        error = "no \"dir\" of " + std::string(kToClient) + " or " + kToServer;
        return false;
    }
    out.bFromServer = std::strcmp(dir->GetString(), kToClient) == 0;
    if (!word("main", out.wMain) || !word("sub", out.wSub)) {
        error = "no \"main\" and \"sub\" commands from 0 to 65535";
        return false;
    }
    const auto chair = doc.FindMember("chair");
    // A missing or null chair is accepted and leaves the entry's default; any other value must fit
    // 16 bits.
    if (chair != doc.MemberEnd() && !chair->value.IsNull() && !word("chair", out.wChair)) {
        error = "\"chair\" is not a chair";
        return false;
    }
    if (const rapidjson::Value* const time = text("time")) out.strTime = time->GetString();
    const rapidjson::Value* const hex = text("hex");
    if (hex == nullptr) {
        error = "no \"hex\" bytes";
        return false;
    }
    const size_t nDigits = hex->GetStringLength();
    // The even count lets the loop below read digits in pairs without passing the end. An empty
    // text is valid and gives a record with no bytes.
    if (nDigits % 2 != 0 || nDigits / 2 > SOCKET_PACKET_SIZE) {
        error = "\"hex\" is not a record's bytes (an even number of digits, at most " +
                std::to_string(SOCKET_PACKET_SIZE) + " bytes)";
        return false;
    }
    const char* const digits = hex->GetString();
    out.bytes.reserve(nDigits / 2);
    for (size_t i = 0; i < nDigits; i += 2) {
        const int hi = HexDigit(digits[i]);
        const int lo = HexDigit(digits[i + 1]);
        if (hi < 0 || lo < 0) {
            error = "\"hex\" holds a character that is no hex digit";
            return false;
        }
        // For example "4f" gives 4 * 16 + 15 = 79.
        out.bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}
