// The table game: multiples, settlement and the end of a hand.
//
// The stake of a chair is the cell score times its total multiple: the room
// multiple, snags, bottom cards, a wild bottom card and the shown hand multiply
// it; every bomb, the rocket and spring double it; times cards multiply it per
// chair. Each farmer wins or loses his own stake, the landlord the sum of both.

#include <cstdint>
#include <cstring>
#include <limits>

#include "Server/CTableFrameSink.h"

namespace {

// Total multiples stop at 2^31 - 1, which lets them be cast to 32 bits without loss.
constexpr uint64_t kMaxMultiple = std::numeric_limits<int32_t>::max();
constexpr unsigned kMaxShift = 31;

// Tests by division before multiplying, so the product itself cannot overflow. As long as neither
// factor is zero, the result is a * b or the cap, whichever is smaller.
uint64_t SaturatedMultiply(const uint64_t a, const uint64_t b) {
    if (a == 0 || b == 0) return 0;
    if (a > kMaxMultiple / b) return kMaxMultiple;
    return a * b;
}

// Narrows a 64-bit score for the 32-bit fields of the end record; the scores written to the
// accounts do not pass through here.
int32_t ClampScore(const int64_t lScore) {
    if (lScore > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (lScore < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(lScore);
}

// Expects a value above the 64-bit minimum, whose negation would not fit.
int64_t Magnitude(const int64_t lScore) {
    return lScore < 0 ? -lScore : lScore;
}

// a × b × c, held at the 64-bit limits instead of overflowing.
int64_t SaturatedProduct(const int64_t a, const int64_t b, const int64_t c) {
    int64_t ab = 0;
    int64_t abc = 0;
    if (!__builtin_mul_overflow(a, b, &ab) && !__builtin_mul_overflow(ab, c, &abc)) return abc;
    // The sign follows from the signs of the three factors: an odd number of negative ones gives a
    // negative result, so a huge penalty stops at the minimum and never turns into a gain.
    const bool bNegative = ((a < 0) != (b < 0)) != (c < 0);
    return bNegative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

// A stored zero means that no times card was used, which must count as 1 in sums and divisions.
uint8_t TimesFactor(const uint8_t cbTimes) {
    return cbTimes == 0 ? 1 : cbTimes;
}

// A winner's amount times his income multiple: exact in integers for a whole multiple (the
// usual 1 or 0), otherwise truncated toward zero.
int64_t ApplyIncomeMultiple(const int64_t lAmount, const float fMultiple) {
    // Written as a negated test so that NaN gives 0 as well, along with zero and negative
    // multiples.
    if (!(fMultiple > 0)) return 0;
    // Keeps the cast to a 64-bit integer on the next line within its range.
    if (fMultiple >= 0x1p62f) return std::numeric_limits<int64_t>::max();
    const auto lWhole = static_cast<int64_t>(fMultiple);
    // A multiple of 1.0 survives the round trip and stays in integers; 1.5 does not and goes
    // through the floating product, where 101 becomes 151.5 and is cut to 151.
    if (static_cast<float>(lWhole) == fMultiple) return SaturatedProduct(lAmount, lWhole, 1);
    const long double fProduct = static_cast<long double>(lAmount) * fMultiple;
    if (fProduct >= static_cast<long double>(std::numeric_limits<int64_t>::max()))
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(fProduct);
}

}  // namespace

// Builds the part common to all chairs first, then adds the times cards according to the role of
// wChairID. It reads only current state, so a sender must update counters and landlord before
// asking.
uint32_t CTableFrameSink::GetTotalMultiple(const uint16_t wChairID) const {
    // An unset room multiple counts as 1, since a zero factor would wipe out the whole product.
    const uint8_t cbRoomMultiple = m_RoomConfig[2] == 0 ? 1 : m_RoomConfig[2];
    uint64_t m = cbRoomMultiple;
    m = SaturatedMultiply(m, m_cbSnagMultiple);
    m = SaturatedMultiply(m, m_cbBackCardMultiple);
    m = SaturatedMultiply(m, m_cbLaiZiMultiple);
    m = SaturatedMultiply(m, m_cbBrightMultiple);
    // Each bomb and each event is one doubling, so they are added up as a shift: two hard bombs, a
    // soft one and the rocket give 4, a factor of 16.
    unsigned nShift = static_cast<unsigned>(m_cbHardBombCount) + m_cbSoftBombCount +
                      (m_bLaiZiBombOut ? 1 : 0) + (m_bRocketOut ? 1 : 0) + (m_bSpring ? 1 : 0);
    // Limits the shift to a width that is valid for 64 bits. At 31 the factor already exceeds the
    // cap, so higher counts would not change the result.
    if (nShift > kMaxShift) nShift = kMaxShift;
    m = SaturatedMultiply(m, uint64_t{1} << nShift);

    // Before a landlord is known there are no sides yet, and a chair sees only its own times card
    // added.
    if (!IsValidChair(m_wLandUser)) {
        if (IsValidChair(wChairID) && m_cbTimesValue[wChairID] != 0)
            m = SaturatedMultiply(m, m_cbTimesValue[wChairID]);
        return static_cast<uint32_t>(m);
    }
    // The landlord's times card raises the stake against both farmers, so it enters every chair's
    // multiple, and also the one returned for an invalid chair.
    if (m_cbTimesValue[m_wLandUser] != 0) m = SaturatedMultiply(m, m_cbTimesValue[m_wLandUser]);
    if (!IsValidChair(wChairID)) return static_cast<uint32_t>(m);
    if (wChairID != m_wLandUser) {
        if (m_cbTimesValue[wChairID] != 0) m = SaturatedMultiply(m, m_cbTimesValue[wChairID]);
    } else {
        // The landlord plays against both farmers, so his multiple is the sum of theirs. With a
        // common part of 12 and farmers at times 4 and none, they have 48 and 12, and he has 12 *
        // (4 + 1) = 60.
        const uint16_t wNext = static_cast<uint16_t>((m_wLandUser + 1) % LAND_PLAYER_COUNT);
        const uint16_t wPrev = static_cast<uint16_t>((m_wLandUser + 2) % LAND_PLAYER_COUNT);
        m = SaturatedMultiply(m, static_cast<uint64_t>(TimesFactor(m_cbTimesValue[wNext])) +
                                     TimesFactor(m_cbTimesValue[wPrev]));
    }
    return static_cast<uint32_t>(m);
}

// Gold held back while the user plays: 64 cell scores in the classic room, 128 otherwise, but no
// more than he has. At a cell score of 10 the classic lock is 640; a user with 500 has 500 locked.
int64_t CTableFrameSink::GetGameLockGold(IServerUserItem* const pIServerUserItem) {
    if (pIServerUserItem == nullptr || !pIServerUserItem->IsPlaying() || m_pITableFrame == nullptr)
        return 0;
    const tagUserScore* const pScore = pIServerUserItem->GetUserScore();
    const int64_t lValue = pScore != nullptr ? pScore->lScore : 0;
    const bool bClassic =
        m_pGameServiceOption != nullptr && m_pGameServiceOption->wRoomNumber == ROOM_NUMBER_CLASSIC;
    const int64_t lLock =
        static_cast<int64_t>(m_pITableFrame->GetCellScore()) * (bClassic ? 64 : 128);
    return lValue < lLock ? lValue : lLock;
}

// Dispatches on the reason, which also decides what wChairID means: the winner for a normal end,
// the leaver when a user left, and nothing for a dismissal, where it is not checked.
bool CTableFrameSink::OnEventGameEnd(const uint16_t wChairID, IServerUserItem*,
                                     const uint8_t cbReason) {
    if (m_pITableFrame == nullptr) return false;
    switch (cbReason) {
        case GER_NORMAL:
            if (!IsValidChair(wChairID)) return false;
            return OnGameEndNormal(wChairID);
        case GER_DISMISS:
            return OnGameEndDismiss();
        case GER_USER_LEFT:
            if (!IsValidChair(wChairID)) return false;
            return OnGameEndUserLeft(wChairID);
        default:
            return false;
    }
}

void CTableFrameSink::FillEndCards(CMD_S_GameEnd& GameEnd) const {
    SetGameEndCards(GameEnd, m_cbHandCardData, m_cbHandCardCount);
}

// The most a chair can lose or win under the caps. Without a score record there is no limit; a
// negative balance counts as 0, so that a cap cannot reverse the sign of a score.
int64_t CTableFrameSink::GetUserScoreValue(const uint16_t wChairID) {
    IServerUserItem* const pUser = m_pITableFrame->GetServerUserItem(wChairID);
    const tagUserScore* const pScore = pUser != nullptr ? pUser->GetUserScore() : nullptr;
    if (pScore == nullptr) return std::numeric_limits<int64_t>::max();
    return pScore->lScore < 0 ? 0 : pScore->lScore;
}

void CTableFrameSink::FinishGame() {
    // Read before concluding, because ConcludeGame may lead into OnEventGameStart, which raises
    // the serial. Setting the status to free after that would break the new hand.
    const uint32_t dwSerial = m_dwHandSerial;
    m_pITableFrame->ConcludeGame(false);
    // Unless concluding already seated a new hand.
    if (dwSerial == m_dwHandSerial) m_pITableFrame->SetGameStatus(GAME_STATUS_FREE);
}

// Settles a played-out hand in fixed steps: spring, multiples, raw scores, caps, revenue and
// writing, messages, tasks. Each step uses what the earlier ones left behind, so the order
// matters.
bool CTableFrameSink::OnGameEndNormal(const uint16_t wWinner) {
    // Without a landlord there are no sides to settle, so the hand ends without scores.
    if (!IsValidChair(m_wLandUser)) return OnGameEndDismiss();
    KillAllTimers();
    CMD_S_GameEnd GameEnd{};
    const uint16_t wLand = m_wLandUser;
    const uint16_t wFarmer1 = static_cast<uint16_t>((wLand + 1) % LAND_PLAYER_COUNT);
    const uint16_t wFarmer2 = static_cast<uint16_t>((wLand + 2) % LAND_PLAYER_COUNT);

    // Spring: the losing side never played (the landlord only his opening play).
    if (wWinner == wLand && m_cbOutCardTimes[wFarmer1] == 0 && m_cbOutCardTimes[wFarmer2] == 0) {
        // Must be set before the multiples are read below, as GetTotalMultiple counts spring as
        // one more doubling.
        m_bSpring = true;
        GameEnd.cbResultFlag[wLand] |= GAME_RESULT_SPRING;
    } else if (wWinner != wLand && m_cbOutCardTimes[wLand] == 1) {
        // The landlord always opens the play, so a count of exactly 1 means that he never got to
        // play again.
        m_bSpring = true;
        GameEnd.cbResultFlag[wFarmer1] |= GAME_RESULT_SPRING;
        GameEnd.cbResultFlag[wFarmer2] |= GAME_RESULT_SPRING;
    }
    FillEndCards(GameEnd);

    uint32_t dwMultiple[LAND_PLAYER_COUNT] = {};
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        dwMultiple[i] = GetTotalMultiple(i);
        GameEnd.lTotalMultiple[i] = ClampScore(dwMultiple[i]);
    }

    // Raw scores: each farmer his own stake, the landlord the sum of both. Computed and written
    // in 64 bits (a 32-bit cell score times a total multiple held below 2^31 cannot overflow,
    // nor can the sum of two); only the record's 32-bit fields are clamped.
    const bool bLandWin = m_cbHandCardCount[wLand] == 0;
    int64_t lRaw[LAND_PLAYER_COUNT] = {};
    const int64_t lCell = m_lCellScore;
    for (const uint16_t f : {wFarmer1, wFarmer2}) {
        const int64_t lStake = SaturatedProduct(lCell, static_cast<int64_t>(dwMultiple[f]), 1);
        // Seen from the farmer: his stake is lost when the landlord has emptied his hand and won
        // otherwise.
        lRaw[f] = bLandWin ? -lStake : lStake;
    }
    // Makes the three scores add up to zero.
    lRaw[wLand] = -(lRaw[wFarmer1] + lRaw[wFarmer2]);
    // The caps change only this copy. lRaw stays as it was and later decides who counts as winner
    // or loser.
    int64_t lScore[LAND_PLAYER_COUNT] = {lRaw[0], lRaw[1], lRaw[2]};
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) GameEnd.lRawScore[i] = ClampScore(lRaw[i]);

    // Caps: nobody wins or loses more than he has.
    int64_t lValue[LAND_PLAYER_COUNT] = {};
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) lValue[i] = GetUserScoreValue(i);
    // The caps apply only at tables that forbid negative balances; elsewhere the raw scores stand.
    const bool bCapped = m_pITableFrame->IsNegativeForbidden();
    if (bCapped) {
        // The landlord is capped first and his amount is split by the farmers' times factors. If
        // he loses 1000 but has 301, with factors 2 and 1, then q is 100: the larger factor gets
        // 200 and the other farmer the rest, 101. With equal factors wFarmer1 takes the remainder.
        if (Magnitude(lScore[wLand]) > lValue[wLand]) {
            lScore[wLand] = lScore[wLand] < 0 ? -lValue[wLand] : lValue[wLand];
            const int64_t lTotal = -lScore[wLand];
            const int64_t lFactor1 = TimesFactor(m_cbTimesValue[wFarmer1]);
            const int64_t lFactor2 = TimesFactor(m_cbTimesValue[wFarmer2]);
            const int64_t q = lTotal / (lFactor1 + lFactor2);
            const uint16_t wBig = lFactor1 > lFactor2 ? wFarmer1 : wFarmer2;
            const uint16_t wOther = wBig == wFarmer1 ? wFarmer2 : wFarmer1;
            lScore[wBig] = (wBig == wFarmer1 ? lFactor1 : lFactor2) * q;
            lScore[wOther] = lTotal - lScore[wBig];
        }
        // Each farmer is then held to his own balance. What is cut from one is not moved to the
        // other.
        for (const uint16_t f : {wFarmer1, wFarmer2}) {
            if (Magnitude(lScore[f]) > lValue[f]) lScore[f] = lRaw[f] < 0 ? -lValue[f] : lValue[f];
        }
        // Recomputed to bring the sum back to zero. The farmers' amounts can only have shrunk, so
        // the landlord stays within his own cap: with shares 200 and 101 and a first farmer
        // holding 150, he pays 251.
        lScore[wLand] = -(lScore[wFarmer1] + lScore[wFarmer2]);
    }

    // Flags, revenue and the scores written.
    int64_t lRevenue[LAND_PLAYER_COUNT] = {};
    int64_t lShown[LAND_PLAYER_COUNT] = {};
    int64_t lWritten[LAND_PLAYER_COUNT] = {};
    int64_t lTotalRevenue = 0;
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        IServerUserItem* const pUser = m_pITableFrame->GetServerUserItem(i);
        enScoreKind kind = SCORE_KIND_DRAW;
        // Judged by the raw score, so a winner whose gain was capped down to 0 is still recorded
        // as a winner.
        if (lRaw[i] > 0) {
            kind = SCORE_KIND_WIN;
            GameEnd.cbResultFlag[i] |= GAME_RESULT_WIN;
            const tagServerUserData* const pData =
                pUser != nullptr ? pUser->GetUserData() : nullptr;
            if (pData == nullptr || (pData->dwExtraValue & USER_EXTRA_NO_WINNER_MARK) == 0)
                GameEnd.cbResultFlag[i] |= GAME_RESULT_WINNER;
        } else if (lRaw[i] == 0) {
            GameEnd.cbResultFlag[i] |= GAME_RESULT_DRAW;
        } else {
            kind = SCORE_KIND_LOST;
            GameEnd.cbResultFlag[i] |= GAME_RESULT_LOST;
        }
        // The comparison includes 0, so a chair with a balance of 0 and a score of 0 gets this
        // flag as well.
        if (lScore[i] <= 0 && lScore[i] == -lValue[i])
            GameEnd.cbResultFlag[i] |= GAME_RESULT_LOST_ALL;
        if (lScore[i] > 0 && lScore[i] == lValue[i]) GameEnd.cbResultFlag[i] |= GAME_RESULT_WON_ALL;

        lRevenue[i] = m_pITableFrame->CalculateRevenue(i, lScore[i]);
        // A revenue outside 0 to the size of the score is dropped, so taking it can never turn a
        // gain into a loss.
        if (lRevenue[i] < 0 || lRevenue[i] > Magnitude(lScore[i])) lRevenue[i] = 0;
        // Three amounts are kept apart: lScore before revenue, lShown after it, and lWritten,
        // which for a gain also carries the user's income multiple. Only lWritten reaches the
        // account.
        lShown[i] = lScore[i] - lRevenue[i];
        lTotalRevenue += lRevenue[i];
        lWritten[i] = lShown[i];
        if (lShown[i] > 0 && pUser != nullptr)
            lWritten[i] =
                ApplyIncomeMultiple(lShown[i], m_pITableFrame->GetUserIncomeMultiple(pUser));
        GameEnd.lGameScore[i] = ClampScore(lShown[i]);
        m_pITableFrame->WriteUserScore(i, lWritten[i], lRevenue[i], kind, lWritten[i], -1);
    }

    // With no revenue, or without caps, one record serves everybody.
    if (!bCapped || lTotalRevenue == 0) {
        SendToAll(SUB_S_GAME_END, &GameEnd, sizeof(GameEnd));
    } else {
        // Each chair sees the scores so that they add up from where it stands.
        for (uint16_t r = 0; r < LAND_PLAYER_COUNT; ++r) {
            CMD_S_GameEnd copy = GameEnd;
            // The receiver's own line shows what was really booked for him, income multiple
            // included.
            copy.lGameScore[r] = ClampScore(lWritten[r]);
            if (lRaw[r] < 0) {
                for (uint16_t w = 0; w < LAND_PLAYER_COUNT; ++w) {
                    // A loser sees the winners' gains with the revenue added back, so that they
                    // match what the losers paid.
                    if (lRaw[w] > 0) copy.lGameScore[w] = ClampScore(lShown[w] + lRevenue[w]);
                }
            } else if (lRaw[r] > 0 && r == wLand) {
                // The farmer with the larger loss carries the larger share.
                const uint16_t wLarger = lScore[wFarmer1] <= lScore[wFarmer2] ? wFarmer1 : wFarmer2;
                const uint16_t wSmaller = wLarger == wFarmer1 ? wFarmer2 : wFarmer1;
                // A winning landlord should see losses that add up to his net gain. If he wins 300
                // with a revenue of 15 and the farmers lose 200 and 100, the base is 285 + 15 =
                // 300 and the larger share is 15 * 200 / 300 = 10.
                const int64_t lBase = lShown[wLand] + lTotalRevenue;
                // (128 bits: both factors may come near 2^62 at large stakes.)
                const int64_t lShare =
                    lBase != 0 ? static_cast<int64_t>(static_cast<__int128>(lTotalRevenue) *
                                                      (-lScore[wLarger]) / lBase)
                               : lTotalRevenue;
                // Continuing the example, the farmers appear as -190 and -95, which matches the
                // 285 shown for the landlord. The smaller one takes the remainder of the division,
                // so no unit is lost.
                copy.lGameScore[wLarger] = ClampScore(lShown[wLarger] + lShare);
                copy.lGameScore[wSmaller] = ClampScore(lShown[wSmaller] + (lTotalRevenue - lShare));
            } else if (lRaw[r] > 0) {
                // A winning farmer sees the landlord's loss reduced by all revenue: gains of 200
                // and 100 with revenues of 10 and 5 appear as 190 and 95, against a loss of 285.
                copy.lGameScore[wLand] = ClampScore(lShown[wLand] + lTotalRevenue);
            }
            SendToChair(r, SUB_S_GAME_END, &copy, sizeof(copy));
        }
    }

    // Done before FinishGame, since concluding may already start the next hand.
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        m_pITableFrame->UpdateGameTask(i, TASK_KIND_GAME, TASK_PLAY_GAME);
        if (lRaw[i] > 0) m_pITableFrame->UpdateGameTask(i, TASK_KIND_GAME, TASK_WIN_GAME);
    }
    FinishGame();
    return true;
}

// Ends the hand without writing any score: the record carries the cards left, with scores and
// flags at zero.
bool CTableFrameSink::OnGameEndDismiss() {
    KillAllTimers();
    CMD_S_GameEnd GameEnd{};
    FillEndCards(GameEnd);
    SendToAll(SUB_S_GAME_END, &GameEnd, sizeof(GameEnd));
    FinishGame();
    return true;
}

// Settles at once when a player leaves: he pays a penalty and the other two get a fixed award,
// whatever cards are left.
bool CTableFrameSink::OnGameEndUserLeft(const uint16_t wChairID) {
    KillAllTimers();
    CMD_S_GameEnd GameEnd{};
    FillEndCards(GameEnd);
    const bool bLandKnown = IsValidChair(m_wLandUser);
    const int64_t k = m_lCellScore;
    const bool bCapped = m_pITableFrame->IsNegativeForbidden();
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        const uint32_t dwMultiple = GetTotalMultiple(i);
        const int64_t m = dwMultiple;
        GameEnd.lTotalMultiple[i] = ClampScore(m);
        int64_t lScore = 0;
        enScoreKind kind = SCORE_KIND_DRAW;
        if (i == wChairID) {
            kind = SCORE_KIND_FLEE;
            GameEnd.cbResultFlag[i] = GAME_RESULT_FLEE;
            if (!bLandKnown) {
                // With no landlord yet the amounts are flat: at a cell score of 10 the leaver
                // loses 500 and each of the others gains 10.
                lScore = -50 * k;
            } else {
                // Once the sides are known the chair's own multiple counts. A farmer leaving at
                // cell score 10 and multiple 12 loses 4 * 10 * 12 = 480; a landlord pays 8 times
                // instead of 4.
                lScore = SaturatedProduct(wChairID == m_wLandUser ? -8 : -4, k, m);
            }
        } else {
            GameEnd.cbResultFlag[i] = GAME_RESULT_DRAW;
            lScore = !bLandKnown ? k : SaturatedProduct(i == m_wLandUser ? 2 : 1, k, m);
        }
        // The raw score is the score before the cap.
        GameEnd.lRawScore[i] = ClampScore(lScore);
        // Revenue is taken only at tables that forbid negative balances, and only from a gain.
        int64_t lRevenue = 0;
        if (bCapped) {
            const int64_t lValue = GetUserScoreValue(i);
            // Only losses are capped here; the awards of the others are not held to their balance.
            if (lScore < -lValue) lScore = -lValue;
            if (lScore > 0) lRevenue = m_pITableFrame->CalculateRevenue(i, lScore);
            if (lRevenue < 0 || lRevenue > Magnitude(lScore)) lRevenue = 0;
        }
        GameEnd.lGameScore[i] = ClampScore(lScore - lRevenue);
        m_pITableFrame->WriteUserScore(i, lScore - lRevenue, lRevenue, kind, lScore - lRevenue, -1);
    }
    SendToAll(SUB_S_GAME_END, &GameEnd, sizeof(GameEnd));
    FinishGame();
    return true;
}
