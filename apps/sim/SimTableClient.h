#pragma once
// A table client without screens: it follows the room messages as the table scene does
// (logon, automatic seat, ready, the hand) and plays the player's chair by a policy. It
// never acts inside a message: decisions wait for the next Poll, as a player's taps do.
// At each hand end it checks that the 54 cards are accounted for and that the scores
// sum to zero.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "Server/CServerLogic.h"

enum class SimPolicy : uint8_t { Trustee, Robot, Least };

bool ParseSimPolicy(const std::string& text, SimPolicy& out);
const char* SimPolicyName(SimPolicy policy);

struct SimStats {
    uint64_t qwHands = 0;
    uint64_t qwLandlordWins = 0;
    uint64_t qwSprings = 0;
    uint64_t qwMultipleSum = 0;
    uint64_t qwPlayerWins = 0;
    int64_t lPlayerCoins = 0;
    uint64_t qwBroken = 0;          // hands whose checks failed
    uint64_t qwHandMismatches = 0;  // played cards the player's own hand view did not hold
    std::string strFirstFault;
    std::map<std::string, uint64_t> faults;  // each check that failed, and how often

    void Add(const SimStats& other);
};

class SimTableClient {
public:
    using SendFn =
        std::function<bool(uint16_t wMain, uint16_t wSub, const void* pData, uint16_t wSize)>;
    using HandFn = std::function<void(const std::string& line)>;

    SimTableClient(SimPolicy policy, SendFn send);

    // The logon (1/2) with this user id and password.
    bool Logon(uint32_t dwUserID, const char* pszPassword);
    // One room message from the server.
    void OnMessage(uint16_t wMain, uint16_t wSub, const void* pData, uint16_t wSize);
    // Does what is due at this time (ready after its delay, the player's turn).
    void Poll(uint64_t qwNowMs);

    const SimStats& Stats() const { return m_Stats; }
    uint64_t LastProgressMs() const { return m_qwLastProgressMs; }
    bool IsSeated() const { return m_wChair != INVALID_CHAIR_ID; }
    // A line per finished hand (for the readable demonstration).
    void SetHandReport(HandFn fn) { m_fnHand = std::move(fn); }
    // The hand told as the player sees it (deal, bids, plays, result), line by line.
    void SetNarration(HandFn fn) { m_fnNarrate = std::move(fn); }
    // Every room message seen, in order (main << 16 | sub), when asked for.
    void SetTrace(std::function<void(uint16_t, uint16_t)> fn) { m_fnTrace = std::move(fn); }

private:
    static constexpr uint16_t INVALID_CHAIR_ID = 0xFFFF;
    enum class Pending : uint8_t { None, Call, Snag, Bright, Play };

    void OnGame(uint16_t wSub, const uint8_t* pData, uint16_t wSize);
    void OnGameEnd(const uint8_t* pData, uint16_t wSize);
    void Act();
    void Play();
    void RemoveFromHand(const uint8_t* pCards, uint8_t cbCount);
    // A failed check: its name, and what was seen (kept for the first fault only).
    void Fault(const char* pszCheck, const std::string& strDetail = "");
    void SendReadyLater(uint64_t qwDelayMs);
    bool Narrating() const { return static_cast<bool>(m_fnNarrate); }
    void Narrate(const std::string& line) const;
    std::string Seat(uint16_t wChair) const;

    SimPolicy m_Policy;
    SendFn m_fnSend;
    HandFn m_fnHand;
    HandFn m_fnNarrate;
    std::function<void(uint16_t, uint16_t)> m_fnTrace;
    CServerLogic m_Logic;

    uint32_t m_dwUserID = 0;
    uint16_t m_wTable = INVALID_CHAIR_ID;
    uint16_t m_wChair = INVALID_CHAIR_ID;
    uint8_t m_cbStatus = 0;
    uint64_t m_qwNowMs = 0;
    uint64_t m_qwReadyAtMs = 0;
    bool m_bReadyPending = false;
    uint64_t m_qwLastProgressMs = 0;

    // The hand.
    Pending m_Pending = Pending::None;
    bool m_bInHand = false;
    uint8_t m_cbHand[LAND_MAX_COUNT] = {};
    uint8_t m_cbHandCount = 0;
    uint8_t m_cbBack[LAND_BACK_COUNT] = {};
    uint16_t m_wLandlord = INVALID_CHAIR_ID;
    uint8_t m_cbWild = 0;
    uint8_t m_cbTurnCards[LAND_MAX_COUNT] = {};
    uint8_t m_cbTurnCount = 0;
    uint8_t m_cbTurnType = 0;
    uint16_t m_wTurnChair = INVALID_CHAIR_ID;
    uint8_t m_cbPlayed[LAND_FULL_COUNT] = {};
    int m_nPlayedCount = 0;
    uint64_t m_qwMismatchesAtDeal = 0;

    SimStats m_Stats;
};
