/*
 * Plays one chair at a room server's tables from the records the server sends, and checks each
 * finished hand against its own bookkeeping. OnMessage passes a record to the tap and the hand
 * account, then handles logon, seating or play; play records update the hand, the cards to beat
 * and m_Pending, which names the answer owed. Poll brings in the time and sends what is due: the
 * delayed ready, and the owed answer unless the policy leaves play to the server. The owner must
 * therefore both feed records in and keep polling. OnGameEnd compares the table's closing record
 * with what was gathered since the deal and counts faults in m_Stats.
 */
#include "SimTableClient.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Base/Clock.h"
#include "Logic/CardText.h"
#include "Network/RoomCommands.h"
#include "Network/RoomPacket.h"
#include "Network/RoomRecords.h"
#include "Server/CMD_Game.h"
#include "Server/History/CHandTranscript.h"
#include "Server/UserRecords.h"

namespace {

constexpr uint64_t kReadyAfterSeatMs = 1500;
constexpr uint64_t kReadyAfterHandMs = 2000;

// Accepts any size from wMin up to the whole struct. What a short record leaves out reads as zero,
// so optional tails can be tested by value; passing sizeof(T) as wMin demands the exact size. T
// must be plain data, as its bytes are overwritten directly.
template <class T>
bool ReadRecord(const uint8_t* pData, const uint16_t wSize, const uint16_t wMin, T& out) {
    if (pData == nullptr || wSize < wMin || wSize > sizeof(T)) return false;
    std::memset(&out, 0, sizeof(out));
    std::memcpy(&out, pData, wSize);
    return true;
}

// True for the 54 bytes of a real deck: four colours of thirteen values, plus the two jokers. The
// jokers are compared as whole bytes first, ahead of the range test. A byte with the substitute
// mark is refused, because it shows a wild card in another card's place.
bool IsNaturalCard(const uint8_t cbCard) {
    if (cbCard == CARD_SMALL_JOKER || cbCard == CARD_BIG_JOKER) return true;
    if ((cbCard & MASK_SUBSTITUTE) != 0) return false;
    const uint8_t cbValue = cbCard & MASK_VALUE;
    const uint8_t cbColor = (cbCard & MASK_COLOR) >> 4;
    return cbColor <= 3 && cbValue >= 1 && cbValue <= 13;
}

}  // namespace

// An unknown word leaves out unchanged and returns false. The name "you", which SimPolicyName
// gives for Human, is not accepted here, so that policy cannot be chosen through this text.
bool ParseSimPolicy(const std::string& text, SimPolicy& out) {
    if (text == "trustee")
        out = SimPolicy::Trustee;
    else if (text == "robot")
        out = SimPolicy::Robot;
    else if (text == "least")
        out = SimPolicy::Least;
    else if (text == "strong")
        out = SimPolicy::Strong;
    else
        return false;
    return true;
}

const char* SimPolicyName(const SimPolicy policy) {
    switch (policy) {
        case SimPolicy::Trustee:
            return "trustee";
        case SimPolicy::Robot:
            return "robot";
        case SimPolicy::Least:
            return "least";
        case SimPolicy::Human:
            return "you";
        case SimPolicy::Strong:
            return "strong";
    }
    return "?";
}

// Fault counts are summed by check name. The first fault text already held is kept, so with
// several players the order of adding decides whose fault is reported.
void SimStats::Add(const SimStats& other) {
    qwHands += other.qwHands;
    qwLandlordWins += other.qwLandlordWins;
    qwSprings += other.qwSprings;
    qwMultipleSum += other.qwMultipleSum;
    qwPlayerWins += other.qwPlayerWins;
    qwPlayerLandlordHands += other.qwPlayerLandlordHands;
    qwPlayerLandlordWins += other.qwPlayerLandlordWins;
    lPlayerCoins += other.lPlayerCoins;
    qwBroken += other.qwBroken;
    qwHandMismatches += other.qwHandMismatches;
    if (strFirstFault.empty()) strFirstFault = other.strFirstFault;
    for (const auto& [check, count] : other.faults) faults[check] += count;
}

SimTableClient::SimTableClient(const SimPolicy policy, SendFn send)
    : m_Policy(policy), m_fnSend(std::move(send)) {}

// The reply comes back through OnMessage: the success record supplies the user id that later
// status records are matched against, and the finish record sets off the request for a seat.
bool SimTableClient::Logon(const uint32_t dwUserID, const char* const pszPassword) {
    const CMD_GR_LogonByUserID logon = room::MakeLogon(0, 0, 0, dwUserID, pszPassword);
    return Send(MAIN_LOGON, SUB_GR_LOGON_USERID, &logon, sizeof(logon));
}

// The tap keeps the bare pointer, so the transcript must outlive it or be removed first by passing
// null. Under a manual clock the stamp joins whole seconds with the running milliseconds: UnixTime
// 1700 and NowMs 5250 give 1700250.
void SimTableClient::SetTranscript(CHandTranscript* const pTranscript) {
    if (pTranscript == nullptr) return SetTap(nullptr);
    SetTap([pTranscript](const bool bFromServer, const uint16_t wChair, const uint16_t wMain,
                         const uint16_t wSub, const void* const pData, const uint16_t wSize) {
        // Virtual time offline, the wall clock over TCP.
        const uint64_t qwUnixMs =
            base::Clock::IsManual()
                ? static_cast<uint64_t>(base::Clock::UnixTime()) * 1000 +
                      base::Clock::NowMs() % 1000
                : static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count());
        pTranscript->Write(qwUnixMs, bFromServer, wChair, wMain, wSub, pData, wSize);
    });
}

// The tap sees a record before it is handed to the sender, so a transcript also holds records
// whose sending then fails.
bool SimTableClient::Send(const uint16_t wMain, const uint16_t wSub, const void* const pData,
                          const uint16_t wSize) {
    if (m_fnTap) m_fnTap(false, m_wChair, wMain, wSub, pData, wSize);
    return m_fnSend(wMain, wSub, pData, wSize);
}

// The record through the hand account: told when narrating, its problems counted.
void SimTableClient::Follow(const bool bFromServer, const uint16_t wMain, const uint16_t wSub,
                            const void* const pData, const uint16_t wSize) {
    tagGameRecord record;
    // Records the reader does not decode have no part in the hand account and are passed over
    // without a fault.
    if (!CGameRecordReader::Decode(bFromServer, wMain, wSub, pData, wSize, record)) return;
    // The chair is set again before every record, since a status record may have moved the player
    // since the last one.
    m_Account.SetPlayerChair(m_wChair);
    // The heading is told before the account has taken in the deal, hence the one added: at the
    // first deal HandsStarted is still 0 and the text says hand 1.
    if (m_fnNarrate && record.As<CMD_S_SendCard>() != nullptr)
        m_fnNarrate("== hand " + std::to_string(m_Account.HandsStarted() + 1) + " ==");
    for (const std::string& line : m_Account.OnRecord(record)) {
        if (m_fnNarrate) m_fnNarrate(line);
    }
    // A fault is counted only when the account's number of broken hands has moved since the last
    // look. However many problems that hand has, it adds one fault here, with the first problem as
    // its detail; the narration tells them all.
    if (m_Account.BrokenHands() != m_qwAccountBroken) {
        m_qwAccountBroken = m_Account.BrokenHands();
        Fault("the hand's plays, cards or settlement",
              m_Account.Problems().empty() ? "" : ": " + m_Account.Problems().front());
        if (m_fnNarrate) {
            for (const std::string& problem : m_Account.Problems())
                m_fnNarrate("CHECK FAILED: " + problem);
        }
    }
}

// The detail is joined to the check name as it stands, so callers begin it with their own
// separator, such as ": " or a space. Counting goes by the bare check name, which keeps differing
// details under one entry.
void SimTableClient::Fault(const char* const pszCheck, const std::string& strDetail) {
    ++m_Stats.qwBroken;
    ++m_Stats.faults[pszCheck];
    if (m_Stats.strFirstFault.empty())
        m_Stats.strFirstFault = strDetail.empty() ? pszCheck : std::string(pszCheck) + strDetail;
}

// The delay runs from the time of the last Poll, not from a clock read here. A hand that ends
// after a Poll at 10000 with a delay of 2000 is answered by the first Poll at or after 12000. A
// second call replaces the earlier time.
void SimTableClient::SendReadyLater(const uint64_t qwDelayMs) {
    m_bReadyPending = true;
    m_qwReadyAtMs = m_qwNowMs + qwDelayMs;
}

// The tap and the hand account run before the record changes any state, so a status record that
// moves the player is still tapped under his old chair. A game record without a body goes no
// further than those two.
void SimTableClient::OnMessage(const uint16_t wMain, const uint16_t wSub, const void* const pData,
                               const uint16_t wSize) {
    const auto* const pBytes = static_cast<const uint8_t*>(pData);
    if (m_fnTrace) {
        m_fnTrace(wMain, wSub);
        if (std::getenv("ZEVAD_SIM_TRACE_BODY") != nullptr && pBytes != nullptr) {
            for (uint16_t i = 0; i < wSize && i < 12; ++i) std::fprintf(stderr, " %02x", pBytes[i]);
            std::fprintf(stderr, "\n");
        }
    }
    // Every record counts as progress, whatever its kind, stamped with the time of the last Poll.
    m_qwLastProgressMs = m_qwNowMs;
    if (m_fnTap) m_fnTap(true, m_wChair, wMain, wSub, pData, wSize);
    Follow(true, wMain, wSub, pData, wSize);
    if (wMain == MAIN_LOGON && wSub == SUB_GR_LOGON_SUCCESS) {
        CMD_GR_LogonSuccess success{};
        if (room::ReadFixed(pData, wSize, success)) {
            m_dwUserID = success.dwUserID;
            m_Account.SetPlayerUserID(m_dwUserID);
        }
    } else if (wMain == MAIN_LOGON && wSub == SUB_GR_LOGON_FINISH) {
        // A status record may already have given the player a table by now; asking for a seat is
        // then left out.
        if (m_wTable == INVALID_CHAIR_ID) {
            const CMD_GR_UserAutoSit sit = room::MakeAutoSit();
            Send(MAIN_USER, SUB_GR_USER_AUTO_SIT_REQ, &sit, sizeof(sit));
        }
    } else if (wMain == MAIN_USER && wSub == SUB_GR_USER_STATUS) {
        CMD_GR_UserStatus status{};
        // Status records of other users arrive here too. Without the id test a neighbour's seat
        // would overwrite this player's table and chair.
        if (!room::ReadAtLeast(pData, wSize, status) || status.dwUserID != m_dwUserID) return;
        // The step from old to new status decides what to send, so the old one is saved before it
        // is overwritten. The tests rely on the order of the status values: free lies below
        // seated. A first free status does not ask for a seat, which is the logon finish's task.
        const uint8_t cbOld = m_cbStatus;
        m_wTable = status.wTableID;
        m_wChair = status.wChairID;
        m_cbStatus = status.cbUserStatus;
        if (m_cbStatus == USER_FREE && cbOld >= USER_SEATED) {
            // A ready after a hand stands the player up: he sits down again for a fresh table.
            const CMD_GR_UserAutoSit sit = room::MakeAutoSit();
            Send(MAIN_USER, SUB_GR_USER_AUTO_SIT_REQ, &sit, sizeof(sit));
        } else if (m_cbStatus == USER_SEATED) {
            const uint8_t cbInfo = 0;
            Send(MAIN_FRAME, SUB_GF_INFO, &cbInfo, 1);
            // Only a player who has just sat down gets a ready from here. A seated status that
            // repeats, or that follows a higher one, must not restart the delay, because OnGameEnd
            // plans the ready between hands.
            if (cbOld <= USER_FREE) SendReadyLater(kReadyAfterSeatMs);
        }
    } else if (wMain == MAIN_GAME && pBytes != nullptr && wSize > 0) {
        OnGame(wSub, pBytes, wSize);
    }
}

// Each case reads its record into a local first, so one of the wrong size changes nothing about
// the hand. The answer owed is only noted in m_Pending; apart from the trustee request at the
// deal, nothing is sent until Poll.
void SimTableClient::OnGame(const uint16_t wSub, const uint8_t* const pData, const uint16_t wSize) {
    switch (wSub) {
        case SUB_S_SEND_CARD: {
            CMD_S_SendCard deal{};
            if (!ReadRecord(pData, wSize, sizeof(deal), deal) || m_wChair >= LAND_PLAYER_COUNT)
                return;
            m_bInHand = true;
            // A deal makes a ready that is still waiting pointless, so it is dropped before Poll
            // can send it in the middle of the hand.
            m_bReadyPending = false;
            m_Pending = Pending::None;
            m_cbHandCount = 0;
            // Zero bytes are empty places in the record and are not taken into the hand.
            for (uint8_t cbCard : deal.cbHandCard[m_wChair]) {
                if (cbCard != 0 && m_cbHandCount < LAND_MAX_COUNT)
                    m_cbHand[m_cbHandCount++] = cbCard;
            }
            m_wLandlord = INVALID_CHAIR_ID;
            m_cbWild = 0;
            m_Logic.SetLaiZi(0);
            m_cbTurnCount = 0;
            m_cbTurnType = 0;
            m_wTurnChair = INVALID_CHAIR_ID;
            m_nPlayedCount = 0;
            // The mismatch counter runs on over all hands. Its value at the deal lets OnGameEnd
            // see whether this hand added any.
            m_qwMismatchesAtDeal = m_Stats.qwHandMismatches;
            for (uint16_t c = 0; c < LAND_PLAYER_COUNT; ++c) {
                m_cbChairCount[c] = LAND_NORMAL_COUNT;
                m_cbChairPlayedCount[c] = 0;
                m_cbChairTimes[c] = 0;
            }
            m_cbShownCount = 0;
            m_bBackKnown = false;
            m_wLandHolder = INVALID_CHAIR_ID;
            if (m_Policy == SimPolicy::Trustee) {
                // The request is repeated at each deal. From then on the server plays the chair,
                // and Poll leaves m_Pending unanswered under this policy.
                const CMD_C_UserTrustee trustee{TRUST_SERVER};
                Send(MAIN_GAME, SUB_C_USER_TRUSTEE, &trustee, sizeof(trustee));
            }
            break;
        }
        case SUB_S_CALL_LORD: {
            CMD_S_CallLord call{};
            if (!ReadRecord(pData, wSize, sizeof(call), call)) return;
            // The last player to call or snag is kept as the likely landlord, which MakeView uses
            // until the landlord is settled. A refusal leaves the holder as he was.
            if (call.cbCallLord != 0 && call.wCallUser < LAND_PLAYER_COUNT)
                m_wLandHolder = call.wCallUser;
            if (call.wNextUser == m_wChair) m_Pending = Pending::Call;
            break;
        }
        case SUB_S_SNAG_LORD: {
            CMD_S_SnagLord snag{};
            if (!ReadRecord(pData, wSize, sizeof(snag), snag)) return;
            if (snag.cbSnagLord != 0 && snag.wSnagUser < LAND_PLAYER_COUNT)
                m_wLandHolder = snag.wSnagUser;
            if (snag.wNextUser == m_wChair) m_Pending = Pending::Snag;
            break;
        }
        case SUB_S_BRIGHT_START: {
            CMD_S_BrightCardStart start{};
            if (!ReadRecord(pData, wSize, sizeof(start), start)) return;
            m_wLandlord = start.wLandUser;
            std::memcpy(m_cbBack, start.cbBackCard, sizeof(m_cbBack));
            m_bBackKnown = true;
            if (m_wLandlord < LAND_PLAYER_COUNT) m_cbChairCount[m_wLandlord] = LAND_MAX_COUNT;
            // The landlord's own hand takes in the back cards before the bright question is noted,
            // so that decision is made on the full hand.
            if (m_wLandlord == m_wChair) {
                for (uint8_t cbCard : start.cbBackCard) {
                    if (cbCard != 0 && m_cbHandCount < LAND_MAX_COUNT)
                        m_cbHand[m_cbHandCount++] = cbCard;
                }
                m_Pending = Pending::Bright;
            } else {
                m_Pending = Pending::None;
            }
            break;
        }
        case SUB_S_LORD_BRIGHT_CARD: {
            CMD_S_LordBrightCard bright{};
            // The record may stop after its head, without the landlord's hand. The shown cards are
            // therefore read only when the flag is set and the record has its full size.
            if (!ReadRecord(pData, wSize, CMD_S_LORD_BRIGHT_CARD_HEAD, bright)) return;
            m_cbWild = bright.cbLaiZiCard;
            // The rule logic must know the wild card before the first play: removing cards from
            // the hand and searching for a play both go through it.
            m_Logic.SetLaiZi(m_cbWild);
            if (bright.cbBrightCard != 0 && wSize == sizeof(CMD_S_LordBrightCard)) {
                m_cbShownCount = 0;
                for (const uint8_t cbCard : bright.cbHandCard) {
                    if (cbCard != 0 && m_cbShownCount < LAND_MAX_COUNT)
                        m_cbShown[m_cbShownCount++] = cbCard;
                }
            }
            m_Pending = m_wLandlord == m_wChair ? Pending::Play : Pending::None;
            break;
        }
        case SUB_S_OUT_CARD: {
            CMD_S_OutCard out{};
            if (!ReadRecord(pData, wSize, CMD_S_OUT_CARD_HEAD, out)) return;
            // The size must be exactly the head plus the stated cards: five cards mean head + 5
            // bytes. The count is tested first against LAND_MAX_COUNT, which also bounds the
            // copies below.
            if (out.cbCardCount > LAND_MAX_COUNT ||
                wSize != CMD_S_OUT_CARD_HEAD + out.cbCardCount) {
                Fault("out-card record of a wrong size");
                return;
            }
            for (uint8_t i = 0; i < out.cbCardCount; ++i) {
                if (m_nPlayedCount < LAND_FULL_COUNT)
                    m_cbPlayed[m_nPlayedCount] = out.cbCardData[i];
                // The count goes on past the end of the array although the card is no longer
                // stored. Too many cards then spoil the total of 54 at the hand's end, and the
                // check that reads m_cbPlayed runs only when that total is right.
                ++m_nPlayedCount;
            }
            if (out.wOutCardUser == m_wChair) RemoveFromHand(out.cbCardData, out.cbCardCount);
            if (out.wOutCardUser < LAND_PLAYER_COUNT) {
                const uint16_t c = out.wOutCardUser;
                for (uint8_t i = 0; i < out.cbCardCount; ++i) {
                    // Here a substitute is stored as the wild card it was, for the view of what
                    // each chair has spent. m_cbPlayed keeps the raw bytes instead, because the
                    // deck check needs to count substitutes.
                    if (m_cbChairPlayedCount[c] < LAND_MAX_COUNT)
                        m_cbChairPlayed[c][m_cbChairPlayedCount[c]++] =
                            m_Logic.GetOriginalCard(out.cbCardData[i]);
                }
                // The count stops at zero: an unsigned byte would otherwise wrap, and 2 less 3
                // would read as 255 cards left.
                m_cbChairCount[c] = static_cast<uint8_t>(
                    m_cbChairCount[c] >= out.cbCardCount ? m_cbChairCount[c] - out.cbCardCount : 0);
                if (m_cbChairTimes[c] < 255) ++m_cbChairTimes[c];
            }
            std::memcpy(m_cbTurnCards, out.cbCardData, out.cbCardCount);
            m_cbTurnCount = out.cbCardCount;
            m_cbTurnType = out.cbCardType;
            m_wTurnChair = out.wOutCardUser;
            m_Pending = out.wNextUser == m_wChair ? Pending::Play : Pending::None;
            break;
        }
        case SUB_S_PASS_CARD: {
            CMD_S_PassCard pass{};
            if (!ReadRecord(pData, wSize, sizeof(pass), pass)) return;
            // A new turn empties the cards to beat, which is how Play and MakeView recognise a
            // lead. Otherwise the last play stays standing through a pass.
            if (pass.cbNewTurn != 0) {
                m_cbTurnCount = 0;
                m_cbTurnType = 0;
            }
            m_Pending = pass.wNextUser == m_wChair ? Pending::Play : Pending::None;
            break;
        }
        case SUB_S_GAME_END:
            OnGameEnd(pData, wSize);
            break;
        default:
            break;
    }
}

// The gap is filled with the last card, so the hand's order is not kept: removing B from A B C D
// leaves A D C. A card not found is only counted here; OnGameEnd turns the count into a single
// fault for the hand.
void SimTableClient::RemoveFromHand(const uint8_t* const pCards, const uint8_t cbCount) {
    for (uint8_t i = 0; i < cbCount; ++i) {
        // A substitute leaves the hand as the wild card it stands for: the wild rank in the
        // substitute's own colour (the table's reading keeps the colour of the card held).
        const uint8_t cbHeld = m_Logic.GetOriginalCard(pCards[i]);
        bool bFound = false;
        for (uint8_t j = 0; j < m_cbHandCount; ++j) {
            if (m_cbHand[j] != cbHeld) continue;
            m_cbHand[j] = m_cbHand[--m_cbHandCount];
            bFound = true;
            break;
        }
        if (!bFound) ++m_Stats.qwHandMismatches;
    }
}

void SimTableClient::OnGameEnd(const uint8_t* const pData, const uint16_t wSize) {
    CMD_S_GameEnd end{};
    if (!ReadRecord(pData, wSize, sizeof(end), end)) {
        Fault("game-end record of a wrong size");
        return;
    }
    m_bInHand = false;
    m_Pending = Pending::None;
    ++m_Stats.qwHands;
    // Compared again at the end, so the line for this hand can say whether one of the checks below
    // failed.
    const uint64_t qwBrokenBefore = m_Stats.qwBroken;

    // Every card is either played or left in a hand, once.
    int nLeft = 0;
    for (uint8_t cbCount : end.cbCardCount) nLeft += cbCount;
    if (nLeft + m_nPlayedCount != LAND_FULL_COUNT || nLeft > LAND_FULL_COUNT) {
        Fault("cards played and left do not add up to 54");
    } else {
        // Each natural card may be seen once, and substitutes are counted apart. If two wild cards
        // were played as other cards, their two natural bytes are never seen: two missing, two
        // substitutes, and the deck still adds up. A missing card of any other rank, or any
        // missing card when there is no wild one, breaks the check.
        uint8_t cbSeen[256] = {};
        int nSubstitutes = 0;
        bool bBad = false;
        auto count = [&](const uint8_t cbCard) {
            if ((cbCard & MASK_SUBSTITUTE) != 0) {
                ++nSubstitutes;
            } else if (!IsNaturalCard(cbCard) || cbSeen[cbCard]++ != 0) {
                bBad = true;
            }
        };
        for (int i = 0; i < m_nPlayedCount; ++i) count(m_cbPlayed[i]);
        for (int i = 0; i < nLeft; ++i) count(end.cbCardData[i]);
        // The naturals missing from the deck are wild cards that were played as substitutes.
        int nMissing = 0;
        for (int c = 0; c < 256; ++c) {
            const uint8_t cbCard = static_cast<uint8_t>(c);
            if (!IsNaturalCard(cbCard) || cbSeen[c] != 0) continue;
            ++nMissing;
            if (m_cbWild == 0 || (cbCard & MASK_VALUE) != (m_cbWild & MASK_VALUE)) bBad = true;
        }
        if (bBad || nMissing != nSubstitutes) {
            char szText[160];
            std::snprintf(szText, sizeof(szText), " (%d missing, %d substitutes, wild 0x%02x)",
                          nMissing, nSubstitutes, m_cbWild);
            Fault("the 54 cards are not accounted for", szText);
        }
    }
    // The player's own view of his hand followed every play: what he holds is what the
    // table says is left in his chair.
    if (m_Stats.qwHandMismatches != m_qwMismatchesAtDeal) {
        Fault("the player's hand missed a card the table played");
    } else if (m_wChair < LAND_PLAYER_COUNT && nLeft <= LAND_FULL_COUNT) {
        // The cards left lie chair after chair in one array. With 3, 0 and 8 left, chair 2 starts
        // at index 3 and owns 3 to 10.
        int nFrom = 0;
        for (uint16_t c = 0; c < m_wChair; ++c) nFrom += end.cbCardCount[c];
        uint8_t cbLeft[256] = {};
        for (int i = 0; i < end.cbCardCount[m_wChair] && nFrom + i < LAND_FULL_COUNT; ++i)
            ++cbLeft[end.cbCardData[nFrom + i]];
        bool bSame = end.cbCardCount[m_wChair] == m_cbHandCount;
        // The order of the two hands may differ, so cards are matched by count: each card held
        // uses up one of the table's, and with equal totals that proves both hands the same.
        for (uint8_t i = 0; i < m_cbHandCount && bSame; ++i) bSame = cbLeft[m_cbHand[i]]-- != 0;
        if (!bSame) Fault("the player's hand differs from the cards the table left him");
    }
    // Summed in 64 bits, so that large 32-bit scores cannot overflow and hide a wrong total.
    int64_t lSum = 0;
    for (int32_t lScore : end.lGameScore) lSum += lScore;
    if (lSum != 0) Fault("scores of the hand do not sum to zero");

    if (m_wLandlord < LAND_PLAYER_COUNT) {
        // The win bit alone is not enough: a result with both low bits set is not counted as a
        // landlord's win. The player's own wins further down go by the sign of his score instead.
        if ((end.cbResultFlag[m_wLandlord] & GAME_RESULT_WIN) != 0 &&
            (end.cbResultFlag[m_wLandlord] & 0x03) != 0x03)
            ++m_Stats.qwLandlordWins;
        if (end.lTotalMultiple[m_wLandlord] > 0)
            m_Stats.qwMultipleSum += static_cast<uint64_t>(end.lTotalMultiple[m_wLandlord]);
    } else {
        Fault("a hand ended without a landlord");
    }
    // Several chairs may carry the spring flag, but a hand counts as one spring, hence the stop at
    // the first.
    for (uint8_t cbFlag : end.cbResultFlag) {
        if ((cbFlag & GAME_RESULT_SPRING) != 0) {
            ++m_Stats.qwSprings;
            break;
        }
    }
    if (m_wChair < LAND_PLAYER_COUNT) {
        m_Stats.lPlayerCoins += end.lGameScore[m_wChair];
        if (end.lGameScore[m_wChair] > 0) ++m_Stats.qwPlayerWins;
        if (m_wLandlord == m_wChair) {
            ++m_Stats.qwPlayerLandlordHands;
            if (end.lGameScore[m_wChair] > 0) ++m_Stats.qwPlayerLandlordWins;
        }
    }
    if (m_fnHand && m_wLandlord < LAND_PLAYER_COUNT) {
        const bool bLandWon = (end.cbResultFlag[m_wLandlord] & 0x03) == GAME_RESULT_WIN;
        std::string line = "hand " + std::to_string(m_Stats.qwHands) + ": the landlord (" +
                           CHandAccount::SeatName(m_wLandlord, m_wChair) + ") " +
                           (bLandWon ? "won" : "lost") + ", multiple " +
                           std::to_string(end.lTotalMultiple[m_wLandlord]);
        if ((end.cbResultFlag[m_wLandlord] & GAME_RESULT_SPRING) != 0) line += ", spring";
        for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
            // Seats are told starting from the player: with three chairs and the player in chair
            // 2, the order is 2, 0, 1.
            const uint16_t wChair = static_cast<uint16_t>((m_wChair + i) % LAND_PLAYER_COUNT);
            const int32_t lScore = end.lGameScore[wChair];
            line += (i == 0 ? "; " : ", ") + CHandAccount::SeatName(wChair, m_wChair) + " " +
                    (lScore > 0 ? "+" : "") + std::to_string(lScore);
        }
        if (m_Stats.qwBroken != qwBrokenBefore) line += "; CHECK FAILED";
        m_fnHand(line);
    }
    SendReadyLater(kReadyAfterHandMs);
}

void SimTableClient::Poll(const uint64_t qwNowMs) {
    // Set before anything else, because the delays and progress stamps of the records that follow
    // are taken from it.
    m_qwNowMs = qwNowMs;
    // Coins are told in a Poll after the hand's end, not in OnGameEnd, so the records that carry
    // them can arrive first. Chairs whose coins are unknown are left out, and the line is dropped
    // if none is known.
    if (m_fnNarrate && m_Account.HandsEnded() > m_qwCoinsTold) {
        // The room tells everyone's coins right after the hand's end.
        m_qwCoinsTold = m_Account.HandsEnded();
        std::string line = "coins now:";
        for (uint16_t i = 0; i < LAND_PLAYER_COUNT && m_wChair < LAND_PLAYER_COUNT; ++i) {
            const uint16_t wChair = static_cast<uint16_t>((m_wChair + i) % LAND_PLAYER_COUNT);
            int64_t lCoins = 0;
            if (m_Account.Coins(wChair, lCoins))
                line += (line.back() == ':' ? " " : ", ") +
                        CHandAccount::SeatName(wChair, m_wChair) + " " + std::to_string(lCoins);
        }
        if (line.back() != ':') m_fnNarrate(line);
        m_fnNarrate("");
    }
    // Once no more hands are wanted, a waiting ready is held back, so a hand in play can finish
    // without a new one starting.
    if (m_bReadyPending && qwNowMs >= m_qwReadyAtMs && !m_bNoMoreHands) {
        m_bReadyPending = false;
        Send(MAIN_FRAME, SUB_GF_USER_READY, nullptr, 0);
    }
    if (m_Pending != Pending::None && m_Policy != SimPolicy::Trustee) Act();
}

// Gathers what this chair may know into the form the strong player reads. Until a landlord is
// settled, the last caller or snagger stands in for him, and the player's own card count comes
// from his actual hand instead of the running count.
tagRobotView SimTableClient::MakeView() const {
    tagRobotView view;
    view.cbLaiZiCard = m_cbWild;
    view.wMeChair = m_wChair;
    view.wLandUser = m_wLandlord < LAND_PLAYER_COUNT ? m_wLandlord : m_wLandHolder;
    view.cbHandCount = m_cbHandCount;
    std::memcpy(view.cbHandCard, m_cbHand, m_cbHandCount);
    std::memcpy(view.cbCardCount, m_cbChairCount, sizeof(view.cbCardCount));
    if (m_wChair < LAND_PLAYER_COUNT) view.cbCardCount[m_wChair] = m_cbHandCount;
    view.bBackKnown = m_bBackKnown;
    if (m_bBackKnown) std::memcpy(view.cbBackCard, m_cbBack, sizeof(view.cbBackCard));
    view.cbShownCount = m_cbShownCount;
    std::memcpy(view.cbShownCard, m_cbShown, m_cbShownCount);
    std::memcpy(view.cbPlayedCard, m_cbChairPlayed, sizeof(view.cbPlayedCard));
    std::memcpy(view.cbPlayedCount, m_cbChairPlayedCount, sizeof(view.cbPlayedCount));
    std::memcpy(view.cbPlayTimes, m_cbChairTimes, sizeof(view.cbPlayTimes));
    // The player leads when nothing is on the table or when the last cards played are his own. The
    // turn fields then keep their defaults, so he is not asked to beat himself.
    const bool bLead = m_cbTurnCount == 0 || m_wTurnChair == m_wChair;
    if (!bLead) {
        view.cbTurnCount = m_cbTurnCount;
        view.cbTurnType = m_cbTurnType;
        std::memcpy(view.cbTurnCard, m_cbTurnCards, m_cbTurnCount);
        view.wTurnUser = m_wTurnChair;
    }
    return view;
}

void SimTableClient::Act() {
    const Pending pending = m_Pending;
    // Cleared before acting, so each request is answered at most once. Clearing it afterwards
    // would wipe out a new request if one came in while the answer was being sent.
    m_Pending = Pending::None;
    if (m_Policy == SimPolicy::Human) return ActByChoice(pending);
    if (m_Policy == SimPolicy::Strong) {
        const tagRobotView view = MakeView();
        switch (pending) {
            case Pending::Call:
            case Pending::Snag: {
                const uint8_t cbYes = m_Strong.DecideCall(view, pending == Pending::Snag) ? 1 : 0;
                Send(MAIN_GAME, pending == Pending::Call ? SUB_C_CALL_LORD : SUB_C_SNAG_LORD,
                     &cbYes, 1);
                return;
            }
            case Pending::Bright: {
                const CMD_C_LordBrightCard bright{
                    static_cast<uint8_t>(m_Strong.DecideShow(view) ? 1 : 0)};
                Send(MAIN_GAME, SUB_C_LORD_BRIGHT_CARD, &bright, sizeof(bright));
                return;
            }
            case Pending::Play: {
                CMD_C_OutCard out{};
                if (m_Strong.DecidePlay(view, out)) {
                    // Only the head and the cards in use are sent, not the whole fixed-size
                    // struct.
                    Send(MAIN_GAME, SUB_C_OUT_CARD, &out,
                         static_cast<uint16_t>(CMD_C_OUT_CARD_HEAD + out.cbCardCount));
                } else {
                    Send(MAIN_GAME, SUB_C_PASS_CARD, nullptr, 0);
                }
                return;
            }
            case Pending::None:
                return;
        }
    }
    // Without the robot flag the decisions below come out as 0, so the least policy declines to
    // call, snag or show its cards. The back cards are still unknown while calling, so the robot
    // judges those with an empty set and uses the real ones only for the bright decision.
    const bool bRobot = m_Policy == SimPolicy::Robot;
    const uint8_t cbNoBack[LAND_BACK_COUNT] = {};
    switch (pending) {
        case Pending::Call: {
            const CMD_C_CallLord call{static_cast<uint8_t>(
                bRobot && m_Logic.IsCallLord(m_cbHand, m_cbHandCount, cbNoBack))};
            Send(MAIN_GAME, SUB_C_CALL_LORD, &call, sizeof(call));
            break;
        }
        case Pending::Snag: {
            const CMD_C_SnagLord snag{static_cast<uint8_t>(
                bRobot && m_Logic.IsCallLord(m_cbHand, m_cbHandCount, cbNoBack))};
            Send(MAIN_GAME, SUB_C_SNAG_LORD, &snag, sizeof(snag));
            break;
        }
        case Pending::Bright: {
            const CMD_C_LordBrightCard bright{static_cast<uint8_t>(
                bRobot && m_Logic.IsBrightCard(m_cbHand, m_cbHandCount, m_cbBack))};
            Send(MAIN_GAME, SUB_C_LORD_BRIGHT_CARD, &bright, sizeof(bright));
            break;
        }
        case Pending::Play:
            Play();
            break;
        case Pending::None:
            break;
    }
}

// Asks the callback and sends its answer. Quitting sends nothing for the current question and sets
// m_bQuit, which stops later questions too.
void SimTableClient::ActByChoice(const Pending pending) {
    if (!m_fnChoose || m_bQuit || pending == Pending::None) return;
    const SimAsk ask = pending == Pending::Call     ? SimAsk::Call
                       : pending == Pending::Snag   ? SimAsk::Snag
                       : pending == Pending::Bright ? SimAsk::Bright
                                                    : SimAsk::Play;
    const SimChoice choice = m_fnChoose(ask);
    if (choice.bQuit) {
        m_bQuit = true;
        return;
    }
    const uint8_t cbYes = choice.bYes ? 1 : 0;
    switch (ask) {
        case SimAsk::Call:
            Send(MAIN_GAME, SUB_C_CALL_LORD, &cbYes, 1);
            break;
        case SimAsk::Snag:
            Send(MAIN_GAME, SUB_C_SNAG_LORD, &cbYes, 1);
            break;
        case SimAsk::Bright:
            Send(MAIN_GAME, SUB_C_LORD_BRIGHT_CARD, &cbYes, 1);
            break;
        case SimAsk::Play: {
            if (choice.bPass) {
                Send(MAIN_GAME, SUB_C_PASS_CARD, nullptr, 0);
                break;
            }
            uint8_t cbBuffer[2 + LAND_MAX_COUNT] = {choice.play.cbCardType,
                                                    choice.play.cbCardCount};
            // The play goes out as type, count, then the cards: three cards make five bytes. The
            // callback must not give more than LAND_MAX_COUNT cards, which is the room behind the
            // two leading bytes.
            std::memcpy(cbBuffer + 2, choice.play.cbResultCard, choice.play.cbCardCount);
            Send(MAIN_GAME, SUB_C_OUT_CARD, cbBuffer,
                 static_cast<uint16_t>(2 + choice.play.cbCardCount));
            break;
        }
    }
}

// Chooses in steps, each used only if the one before found nothing: on a lead the robot takes the
// first group of its plan for the whole hand, then comes the general search, then the smallest
// single on a lead, and last a pass.
void SimTableClient::Play() {
    const bool bLead = m_cbTurnCount == 0 || m_wTurnChair == m_wChair;
    tagOutCardResult result{};
    bool bFound = false;
    if (bLead && m_Policy == SimPolicy::Robot) {
        CardResultArray plan;
        m_Logic.AnalyseCard(m_cbHand, m_cbHandCount, plan);
        if (plan.GetCount() > 0) {
            result = plan[0];
            bFound = result.cbCardCount > 0;
        }
    }
    if (!bFound) {
        // On a lead the search gets no cards to beat, even if the player's own last play is still
        // stored.
        bFound =
            m_Logic.SearchOutCard(m_cbHand, m_cbHandCount, bLead ? nullptr : m_cbTurnCards,
                                  bLead ? 0 : m_cbTurnCount, bLead ? 0 : m_cbTurnType, &result) &&
            result.cbCardCount > 0;
    }
    if (!bFound && bLead && m_cbHandCount > 0) {
        // No search result on a lead: the smallest single.
        uint8_t cbCards[LAND_MAX_COUNT];
        // Sorted in a copy, so the held hand stays as it is. The sort puts the smallest card last,
        // which is why the last place is taken.
        std::memcpy(cbCards, m_cbHand, m_cbHandCount);
        m_Logic.SortCardList(cbCards, m_cbHandCount, SORT_BY_VALUE);
        result.cbCardCount = 1;
        result.cbResultCard[0] = cbCards[m_cbHandCount - 1];
        result.cbCardType = m_Logic.GetCardType(result.cbResultCard, 1, nullptr);
        bFound = true;
    }
    // With cards in hand this is reached only when following another player's cards, since a lead
    // has found at least a single by now.
    if (!bFound) {
        Send(MAIN_GAME, SUB_C_PASS_CARD, nullptr, 0);
        return;
    }
    uint8_t cbBuffer[2 + LAND_MAX_COUNT] = {result.cbCardType, result.cbCardCount};
    std::memcpy(cbBuffer + 2, result.cbResultCard, result.cbCardCount);
    Send(MAIN_GAME, SUB_C_OUT_CARD, cbBuffer, static_cast<uint16_t>(2 + result.cbCardCount));
}
