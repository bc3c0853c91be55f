#pragma once
// A hand history: every record a player's connection exchanges, one JSON object per line:
//
//   {"time":"2023-11-14T22:13:20.100Z","dir":"server-to-client","chair":1,"main":100,
//    "sub":110,"command":"CMD_S_OutCard","fields":{...},"hex":"1e0105..."}
//
// "chair" is the player's chair (null before he sits), "fields" the decoded game record
// (cards as a player reads them), "hex" the record's bytes, from which a replay reads it.
// Passwords never reach the file: their bytes are written as zeros ("redacted":true).
// Lines are kept in memory and appended to the file at each hand's end and on Flush, so
// that many open histories do not hold many open files.

#include <cstdint>
#include <string>
#include <vector>

struct tagTranscriptEntry {
    std::string strTime;
    bool bFromServer = true;
    uint16_t wChair = 0xFFFF;
    uint16_t wMain = 0;
    uint16_t wSub = 0;
    std::vector<uint8_t> bytes;
};

class CHandTranscript {
public:
    // The file is created (emptied) at once; false with the reason when it cannot be.
    bool Open(const std::string& strPath, std::string& error);
    bool IsOpen() const { return !m_strPath.empty(); }
    // One record; qwUnixMs is the time in milliseconds since 1970.
    void Write(uint64_t qwUnixMs, bool bFromServer, uint16_t wChair, uint16_t wMain, uint16_t wSub,
               const void* pData, uint16_t wSize);
    // Appends the kept lines; false (and the reason in LastError) when the write failed.
    bool Flush();
    const std::string& LastError() const { return m_strError; }
    const std::string& Path() const { return m_strPath; }

    // One line of a history; false with the reason for a line that is not one.
    static bool ReadLine(const std::string& line, tagTranscriptEntry& out, std::string& error);
    // The JSON line of one record (what Write keeps); the wild card shows substitutes.
    static std::string FormatLine(uint64_t qwUnixMs, bool bFromServer, uint16_t wChair,
                                  uint16_t wMain, uint16_t wSub, const void* pData, uint16_t wSize,
                                  uint8_t cbWild);

private:
    std::string m_strPath;
    std::string m_strPending;
    std::string m_strError;
    uint8_t m_cbWild = 0;  // of the hand being written, for the cards' text
};
