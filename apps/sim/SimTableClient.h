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

#include "Network/ISocketEventSink.h"
#include "Server/CServerLogic.h"
#include "Server/CStrongRobot.h"
#include "Server/History/CHandAccount.h"

// Human: every decision is asked of a chooser (the terminal game). Strong: the
// strong robot level decides from what the player's seat may know.
enum class SimPolicy : uint8_t { Trustee, Robot, Least, Human, Strong };

enum class SimAsk : uint8_t { Call, Snag, Bright, Play };
struct SimChoice {
    bool bQuit = false;
    bool bYes = false;   // call, snag, show the hand
    bool bPass = false;  // play: pass instead
    tagOutCardResult play{};
};

bool ParseSimPolicy(const std::string& text, SimPolicy& out);
const char* SimPolicyName(SimPolicy policy);

struct SimStats {
    uint64_t qwHands = 0;
    uint64_t qwLandlordWins = 0;
    uint64_t qwSprings = 0;
    uint64_t qwMultipleSum = 0;
    uint64_t qwPlayerWins = 0;
    uint64_t qwPlayerLandlordHands = 0;  // hands the player's chair was the landlord
    uint64_t qwPlayerLandlordWins = 0;   // of them won
    int64_t lPlayerCoins = 0;
    uint64_t qwBroken = 0;          // hands whose checks failed
    uint64_t qwHandMismatches = 0;  // played cards the player's own hand view did not hold
    std::string strFirstFault;
    std::map<std::string, uint64_t> faults;  // each check that failed, and how often

    void Add(const SimStats& other);
};

class CHandTranscript;

class SimTableClient {
public:
    using SendFn =
        std::function<bool(uint16_t wMain, uint16_t wSub, const void* pData, uint16_t wSize)>;
    using HandFn = std::function<void(const std::string& line)>;

    SimTableClient(SimPolicy policy, SendFn send);
    // The strong policy's own seed (its decisions never draw from the game's generator).
    void SetStrongSeed(uint32_t dwSeed) { m_Strong.SetSeed(dwSeed); }

    // The logon (1/2) with this user id and password.
    bool Logon(uint32_t dwUserID, const char* pszPassword);
    // One room message from the server.
    void OnMessage(uint16_t wMain, uint16_t wSub, const void* pData, uint16_t wSize);
    // Does what is due at this time (ready after its delay, the player's turn).
    void Poll(uint64_t qwNowMs);

    // Finishes the hand in play and starts no other (no more ready).
    void StopAfterHand() { m_bNoMoreHands = true; }
    bool InHand() const { return m_bInHand; }

    const SimStats& Stats() const { return m_Stats; }
    uint64_t LastProgressMs() const { return m_qwLastProgressMs; }
    bool IsSeated() const { return m_wChair != INVALID_CHAIR_ID; }
    // A line per finished hand (for the readable demonstration).
    void SetHandReport(HandFn fn) { m_fnHand = std::move(fn); }
    // The hand told as the player sees it (deal, bids, plays, result), line by line.
    void SetNarration(HandFn fn) { m_fnNarrate = std::move(fn); }
    // Every room message seen, in order (main << 16 | sub), when asked for.
    void SetTrace(std::function<void(uint16_t, uint16_t)> fn) { m_fnTrace = std::move(fn); }
    // Every record exchanged, both ways, with the player's chair (for hand histories).
    using TapFn = std::function<void(bool bFromServer, uint16_t wChair, uint16_t wMain,
                                     uint16_t wSub, const void* pData, uint16_t wSize)>;
    void SetTap(TapFn fn) { m_fnTap = std::move(fn); }
    // Writes every record to the hand history (null: none), timed by the process clock.
    void SetTranscript(CHandTranscript* pTranscript);
    // Asks the human policy's decisions; a choice to quit stops the client's decisions.
    void SetChooser(std::function<SimChoice(SimAsk)> fn) { m_fnChoose = std::move(fn); }
    bool QuitAsked() const { return m_bQuit; }
    // The player's own cards and the turn to beat, as his decisions need them.
    const uint8_t* Hand() const { return m_cbHand; }
    uint8_t HandCount() const { return m_cbHandCount; }
    bool IsLead() const { return m_cbTurnCount == 0 || m_wTurnChair == m_wChair; }
    const CServerLogic& Logic() const { return m_Logic; }
    // The hand as the player sees it, checked as it goes.
    const CHandAccount& Account() const { return m_Account; }
    uint16_t Chair() const { return m_wChair; }

private:
    static constexpr uint16_t INVALID_CHAIR_ID = 0xFFFF;
    enum class Pending : uint8_t { None, Call, Snag, Bright, Play };

    void OnGame(uint16_t wSub, const uint8_t* pData, uint16_t wSize);
    void OnGameEnd(const uint8_t* pData, uint16_t wSize);
    void Act();
    void Play();
    void ActByChoice(Pending pending);
    // What the player's seat knows, for the strong policy.
    tagRobotView MakeView() const;
    void RemoveFromHand(const uint8_t* pCards, uint8_t cbCount);
    // A failed check: its name, and what was seen (kept for the first fault only).
    void Fault(const char* pszCheck, const std::string& strDetail = "");
    void SendReadyLater(uint64_t qwDelayMs);
    bool Send(uint16_t wMain, uint16_t wSub, const void* pData, uint16_t wSize);
    void Follow(bool bFromServer, uint16_t wMain, uint16_t wSub, const void* pData, uint16_t wSize);

    SimPolicy m_Policy;
    SendFn m_fnSend;
    HandFn m_fnHand;
    HandFn m_fnNarrate;
    std::function<void(uint16_t, uint16_t)> m_fnTrace;
    TapFn m_fnTap;
    std::function<SimChoice(SimAsk)> m_fnChoose;
    bool m_bQuit = false;
    CServerLogic m_Logic;
    CHandAccount m_Account;
    uint64_t m_qwAccountBroken = 0;
    uint64_t m_qwCoinsTold = 0;  // hands whose coins were told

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
    bool m_bNoMoreHands = false;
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
    // Per chair, for the strong policy: cards held, cards played, plays made.
    uint8_t m_cbChairCount[LAND_PLAYER_COUNT] = {};
    uint8_t m_cbChairPlayed[LAND_PLAYER_COUNT][LAND_MAX_COUNT] = {};
    uint8_t m_cbChairPlayedCount[LAND_PLAYER_COUNT] = {};
    uint8_t m_cbChairTimes[LAND_PLAYER_COUNT] = {};
    uint8_t m_cbShown[LAND_MAX_COUNT] = {};  // the landlord's hand, when he showed it
    uint8_t m_cbShownCount = 0;
    bool m_bBackKnown = false;
    uint16_t m_wLandHolder = INVALID_CHAIR_ID;  // who holds the landlord while bidding
    CStrongRobot m_Strong;

    SimStats m_Stats;
};

// The socket's events to the client, as the table scene hands them on.
class SimClientSink : public ISocketEventSink {
public:
    explicit SimClientSink(SimTableClient& client) : m_Client(client) {}
    void onSocketBorken() override { m_bBroken = true; }
    bool onSocketEvent(uint16_t wMain, uint16_t wSub, const void*, const void* pData,
                       uint16_t wSize) override {
        m_Client.OnMessage(wMain, wSub, pData, wSize);
        return true;
    }
    bool Broken() const { return m_bBroken; }

private:
    SimTableClient& m_Client;
    bool m_bBroken = false;
};
