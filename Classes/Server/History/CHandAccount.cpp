/*
 * Follows a hand record by record, turning events into lines of plain text and checking them
 * against the state built up so far. OnRecord is the entry: room records track who sits where, a
 * deal goes to StartHand, which resets the hand, and later records update the landlord, the turn,
 * the card counts and the events that raise the multiple. Disagreements go to Problem while the
 * account mostly carries on with what the record says. OnEnd closes the hand through CheckCards
 * and CheckSettlement, which rely on that gathered state, so records must come in table order.
 */
#include "Server/History/CHandAccount.h"

#include <algorithm>
#include <limits>

#include "Logic/CardText.h"
#include "Logic/PlayText.h"

namespace {

// Stands for no chair, for instance as the next player once someone is out of cards.
constexpr uint16_t kNone = 0xFFFF;
// Products stop here. 2 to the power of 40 lies far above the 32-bit totals they are compared with
// and still leaves room in 64 bits.
constexpr uint64_t kMultipleLimit = uint64_t{1} << 40;

bool IsChair(const uint16_t wChair) {
    return wChair < LAND_PLAYER_COUNT;
}

// The turn order, wrapping from chair 2 to chair 0. Callers test IsChair first: 0xFFFF would come
// out as chair 1, since 65536 divided by 3 leaves 1.
uint16_t Next(const uint16_t wChair) {
    return static_cast<uint16_t>((wChair + 1) % LAND_PLAYER_COUNT);
}

// The singular goes with 1 and -1, so 0 takes the plural form.
std::string Count(const int64_t n, const char* pszOne, const char* pszMany) {
    return std::to_string(n) + " " + (n == 1 || n == -1 ? pszOne : pszMany);
}

// Puts a plus before gains, so scores read +40, -40 or 0.
std::string Signed(const int64_t n) {
    std::string text = std::to_string(n);
    if (n > 0) text.insert(text.begin(), '+');
    return text;
}

uint64_t Times(const uint64_t a, const uint64_t b) {
    // Zero returns early because b is a divisor below. Dividing the limit by b tells whether a * b
    // would pass it without computing a product that could overflow.
    if (a == 0 || b == 0) return 0;
    return a > kMultipleLimit / b ? kMultipleLimit : a * b;
}

// A chair without a times card has 0 stored, which must count as a factor of 1 or it would wipe
// out the whole product.
uint8_t TimesFactor(const uint8_t cbTimes) {
    return cbTimes == 0 ? 1 : cbTimes;
}

// A wild card that still carries its substitute mark fails, so cards have to be turned back into
// their held form before this test.
bool IsNaturalCard(const uint8_t cbCard) {
    return (cbCard & MASK_SUBSTITUTE) == 0 && CLandLogic::IsValidCard(cbCard);
}

}  // namespace

// Names a chair from the player's side of the table. With the player in chair 1, chair 2 is the
// right robot and chair 0 the left one. While the player's chair is unknown the plain number is
// used.
std::string CHandAccount::SeatName(const uint16_t wChair, const uint16_t wPlayerChair) {
    if (!IsChair(wChair)) return "nobody";
    if (!IsChair(wPlayerChair)) return "chair " + std::to_string(wChair);
    if (wChair == wPlayerChair) return "you";
    return wChair == Next(wPlayerChair) ? "right robot" : "left robot";
}

// " calls" for a robot, " call" for the player: forms given as "third|second".
std::string CHandAccount::Verb(const uint16_t wChair, const std::string& forms) const {
    // Text without a bar gives the same word to both sides, because find returns npos and each
    // branch then takes the whole string.
    const size_t bar = forms.find('|');
    std::string word(1, ' ');
    if (wChair == m_wPlayer)
        word.append(forms, bar + 1, std::string::npos);
    else
        word.append(forms, 0, bar);
    return word;
}

std::string CHandAccount::Cards(const uint8_t* const pCards, const size_t nCount) const {
    return cardtext::ShowCards(pCards, nCount, m_cbWild);
}

void CHandAccount::Problem(const std::string& text) {
    // OnEnd sets m_nMove back to 0, so problems found by the end checks carry no move number.
    m_Problems.push_back(m_nMove > 0 ? "move " + std::to_string(m_nMove) + ": " + text : text);
}

bool CHandAccount::Coins(const uint16_t wChair, int64_t& lCoins) const {
    const auto it = m_ChairCoins.find(wChair);
    // A chair with no known balance leaves lCoins as it was, so the caller must test the result.
    if (it == m_ChairCoins.end()) return false;
    lCoins = it->second;
    return true;
}

void CHandAccount::StartHand(const CMD_S_SendCard& deal) {
    // Still being in a hand here means that no end record was booked for it. The counter is raised
    // before it is copied below, so the increase survives the reset.
    if (m_bInHand) {
        Problem("a new deal came before the hand ended");
        ++m_qwBrokenHands;
    }
    // The player, the seats, the coins and the running totals outlive a hand: they are set aside,
    // the whole object is replaced by a fresh one, and they are put back. A new field that must
    // last across hands has to be added to both halves; a field of one hand needs just a suitable
    // default.
    const uint16_t wPlayer = m_wPlayer;
    const uint32_t dwUser = m_dwPlayerUserID;
    auto users = std::move(m_UserChair);
    auto coins = std::move(m_ChairCoins);
    const uint64_t qwStarted = m_qwHandsStarted, qwEnded = m_qwHandsEnded,
                   qwBroken = m_qwBrokenHands;
    *this = CHandAccount{};
    m_wPlayer = wPlayer;
    m_dwPlayerUserID = dwUser;
    m_UserChair = std::move(users);
    m_ChairCoins = std::move(coins);
    m_qwHandsStarted = qwStarted + 1;
    m_qwHandsEnded = qwEnded;
    m_qwBrokenHands = qwBroken;

    m_bInHand = true;
    m_lCell = deal.lCellScore;
    // Before any snag or bomb, the deal's total is the room's own multiple. A 0 is taken as 1,
    // since a zero factor would make each later product 0.
    m_qwRoomMultiple = deal.dwTotalMultiple == 0 ? 1 : deal.dwTotalMultiple;
    for (uint16_t c = 0; c < LAND_PLAYER_COUNT; ++c) {
        // The count starts at 17 even when the cards themselves are hidden, so it can be followed
        // through the plays without knowing the hand.
        m_cbCount[c] = LAND_NORMAL_COUNT;
        for (const uint8_t cbCard : deal.cbHandCard[c]) {
            if (cbCard != 0 && m_cbDealCount[c] < LAND_MAX_COUNT)
                m_cbDeal[c][m_cbDealCount[c]++] = cbCard;
        }
        // A deal is known when exactly 17 cards are visible. No visible card at all is an ordinary
        // hidden hand; a number in between is reported and the deal stays unknown.
        m_bDealKnown[c] = m_cbDealCount[c] == LAND_NORMAL_COUNT;
        if (m_cbDealCount[c] != 0 && !m_bDealKnown[c])
            Problem(Seat(c) + " was dealt " + Count(m_cbDealCount[c], "card", "cards") +
                    ", not 17");
    }
}

std::vector<std::string> CHandAccount::OnRecord(const tagGameRecord& record) {
    std::vector<std::string> lines;
    // Packed records: their fields are copied before they are bound to references.
    if (const auto* const status = record.As<CMD_GR_UserStatus>()) {
        const uint32_t dwUserID = status->dwUserID;
        const uint16_t wChair = status->wChairID;
        // A player ID of 0 means that the player is not known yet and must not match a record.
        // When the player's status names no chair, m_wPlayer keeps the last one, while the seat
        // map below drops the user.
        if (dwUserID == m_dwPlayerUserID && m_dwPlayerUserID != 0 && IsChair(wChair))
            m_wPlayer = wChair;
        if (IsChair(wChair))
            m_UserChair[dwUserID] = wChair;
        else
            m_UserChair.erase(dwUserID);
    } else if (const auto* const user = record.As<tagUserInfoHead>()) {
        const uint32_t dwUserID = user->dwUserID;
        const uint16_t wChair = user->wChairID;
        if (IsChair(wChair)) {
            // Score records name a user and not a chair, so this map is what lets them find the
            // chair whose coins they change.
            m_UserChair[dwUserID] = wChair;
            m_ChairCoins[wChair] = user->UserScoreInfo.lScore;
        }
    } else if (const auto* const score = record.As<CMD_GR_UserScore>()) {
        const uint32_t dwUserID = score->dwUserID;
        const auto it = m_UserChair.find(dwUserID);
        // A score for a user without a known seat is dropped.
        if (it != m_UserChair.end()) m_ChairCoins[it->second] = score->UserScore.lScore;
    } else if (const auto* const deal = record.As<CMD_S_SendCard>()) {
        // StartHand goes first because it resets and refills the state that the next lines read.
        StartHand(*deal);
        if (IsChair(m_wPlayer) && m_bDealKnown[m_wPlayer]) {
            uint8_t cbSorted[LAND_MAX_COUNT];
            // The sort works on a copy made for the text; m_cbDeal keeps its own order.
            std::copy(m_cbDeal[m_wPlayer], m_cbDeal[m_wPlayer] + LAND_NORMAL_COUNT, cbSorted);
            m_Logic.SortCardList(cbSorted, LAND_NORMAL_COUNT, SORT_BY_VALUE);
            lines.push_back("deal: your cards " + Cards(cbSorted, LAND_NORMAL_COUNT));
        } else {
            lines.push_back("deal: 17 cards each");
        }
    } else if (const auto* const call = record.As<CMD_S_CallLord>()) {
        // A call by no chair opens the bidding and just names who acts first.
        if (!IsChair(call->wCallUser)) {
            lines.push_back("calling starts with " + Seat(call->wNextUser));
        } else {
            // The caller is compared with the turn set by the previous record, so m_wCurrent may
            // be overwritten only after this check.
            if (call->wCallUser != m_wCurrent)
                Problem(Seat(call->wCallUser) + " called out of turn");
            lines.push_back(
                Seat(call->wCallUser) +
                Verb(call->wCallUser, call->cbCallLord != 0 ? "calls|call" : "does|do") +
                (call->cbCallLord != 0 ? " the landlord" : " not call"));
        }
        m_wCurrent = call->wNextUser;
    } else if (const auto* const snag = record.As<CMD_S_SnagLord>()) {
        if (IsChair(snag->wSnagUser)) {
            if (snag->wSnagUser != m_wCurrent)
                Problem(Seat(snag->wSnagUser) + " snagged out of turn");
            // Each accepted snag is one doubling in ExpectedMultiple. A refusal adds nothing but
            // still passes the turn on.
            if (snag->cbSnagLord != 0) ++m_nSnags;
            lines.push_back(
                Seat(snag->wSnagUser) +
                Verb(snag->wSnagUser, snag->cbSnagLord != 0 ? "snags|snag" : "does|do") +
                (snag->cbSnagLord != 0 ? " the landlord: the multiple doubles" : " not snag"));
        }
        m_wCurrent = snag->wNextUser;
    } else if (const auto* const start = record.As<CMD_S_BrightCardStart>()) {
        m_wLand = start->wLandUser;
        std::copy(start->cbBackCard, start->cbBackCard + LAND_BACK_COUNT, m_cbBack);
        m_bBackKnown = true;
        // A 0 stands for no bonus and is stored as 1, as for the other factors.
        m_cbBackMultiple = start->cbBackCardMultiple == 0 ? 1 : start->cbBackCardMultiple;
        if (!IsChair(m_wLand)) {
            Problem("the landlord is no chair");
        } else {
            // The landlord takes up the bottom cards and goes from 17 to 20. A known deal grows
            // with them, because CheckCards compares it with everything the landlord played and
            // kept.
            m_cbCount[m_wLand] = static_cast<uint8_t>(m_cbCount[m_wLand] + LAND_BACK_COUNT);
            if (m_bDealKnown[m_wLand]) {
                for (const uint8_t cbCard : m_cbBack)
                    m_cbDeal[m_wLand][m_cbDealCount[m_wLand]++] = cbCard;
            }
        }
        m_wCurrent = m_wLand;
        std::string line = "landlord: " + Seat(m_wLand) + ", with the bottom cards " +
                           Cards(m_cbBack, LAND_BACK_COUNT);
        if (m_cbBackMultiple > 1)
            line += " (bottom cards ×" + std::to_string(m_cbBackMultiple) + ")";
        lines.push_back(line);
    } else if (const auto* const bright = record.As<CMD_S_LordBrightCard>()) {
        m_bShowDecided = true;
        m_bShowed = bright->cbBrightCard != 0;
        m_cbWild = bright->cbLaiZiCard;
        // The wild card is held twice, in m_cbWild for the text and in m_Logic for the rules that
        // OnPlay applies. The two must change together.
        m_Logic.SetLaiZi(m_cbWild);
        m_cbWildMultiple = bright->cbLaiZiMultiple == 0 ? 1 : bright->cbLaiZiMultiple;
        // The landlord leads the first turn, whoever acted before.
        m_wCurrent = m_wLand;
        if (m_bShowed && IsChair(m_wLand)) {
            uint8_t cbHand[LAND_MAX_COUNT] = {};
            uint8_t cbCount = 0;
            for (const uint8_t cbCard : bright->cbHandCard)
                if (cbCard != 0) cbHand[cbCount++] = cbCard;
            lines.push_back(Seat(m_wLand) + Verb(m_wLand, "shows|show") +
                            " the hand: " + Cards(cbHand, cbCount) + " (the multiple doubles)");
            // For a landlord whose deal was hidden, this is the first sight of the cards. A
            // complete hand, bottom cards included, is taken as the deal so that CheckCards can
            // compare it at the end; a partial one is shown in the text and not kept.
            if (!m_bDealKnown[m_wLand] && cbCount == LAND_MAX_COUNT) {
                std::copy(cbHand, cbHand + cbCount, m_cbDeal[m_wLand]);
                m_cbDealCount[m_wLand] = cbCount;
                m_bDealKnown[m_wLand] = true;
            }
        } else {
            lines.push_back(Seat(m_wLand) + Verb(m_wLand, "keeps|keep") + " the hand hidden");
        }
        if (m_cbWild != 0) {
            const std::string rank = cardtext::RankText(m_cbWild);
            std::string line =
                "wild card: " + rank + " (every " + rank + " may stand for any rank from 3 to 2)";
            if (m_cbWildMultiple > 1)
                line += "; a bottom card is wild: ×" + std::to_string(m_cbWildMultiple);
            lines.push_back(line);
        }
    } else if (const auto* const play = record.As<CMD_S_OutCard>()) {
        lines = OnPlay(*play);
    } else if (const auto* const pass = record.As<CMD_S_PassCard>()) {
        lines = OnPass(*pass);
    } else if (const auto* const trustee = record.As<CMD_S_UserTrustee>()) {
        // Outside a hand the change gives no line. It touches neither the turn nor the multiple.
        if (m_bInHand)
            lines.push_back(Seat(trustee->wChairID) +
                            (trustee->cbTrustee != TRUST_NONE ? ": the table plays for "
                                                              : ": plays again by hand") +
                            (trustee->cbTrustee != TRUST_NONE
                                 ? (trustee->wChairID == m_wPlayer ? std::string("you")
                                                                   : Seat(trustee->wChairID))
                                 : std::string()));
    } else if (const auto* const times = record.As<CMD_S_TimesCard>()) {
        // Stored as the factor itself. ExpectedMultiple applies it to this chair alone for a
        // farmer and to all three chairs for the landlord.
        if (IsChair(times->wChairID)) m_cbTimes[times->wChairID] = times->cbTimes;
        lines.push_back(Seat(times->wChairID) + Verb(times->wChairID, "uses|use") +
                        " a times card: ×" + std::to_string(times->cbTimes));
    } else if (const auto* const end = record.As<CMD_S_GameEnd>()) {
        lines = OnEnd(*end);
    }
    return lines;
}

std::vector<std::string> CHandAccount::OnPlay(const CMD_S_OutCard& play) {
    // Counted first so that the problems found below carry the number of this move.
    ++m_nMove;
    const uint16_t wChair = play.wOutCardUser;
    const uint8_t cbCount = play.cbCardCount;
    if (!Playing()) Problem("a play came before the play started");
    // The chair and the count index arrays further down, so a play that fails here leaves the
    // counts, the turn and the cards as they were.
    if (!IsChair(wChair) || cbCount == 0 || cbCount > LAND_MAX_COUNT) {
        Problem("a play of no chair or no cards");
        return {};
    }
    const std::string who = Seat(wChair);
    const std::string cards = Cards(play.cbCardData, cbCount);
    if (wChair != m_wCurrent)
        Problem(who + " played out of turn (" + Seat(m_wCurrent) + " was to act)");
    // The table's reading: the claimed type by the wild-card rules, on the cards as held.
    uint8_t cbHeld[LAND_MAX_COUNT] = {};
    m_Logic.GetOriginalCard(play.cbCardData, cbCount, cbHeld);
    tagOutCardResult reading{};
    // The type is range-checked before the logic sees it. The reading must also use up all cbCount
    // cards, or a valid part of the play could pass for the whole.
    const bool bTyped = play.cbCardType != TYPE_INVALID && play.cbCardType < TYPE_COUNT &&
                        m_Logic.IsCardType(cbHeld, cbCount, play.cbCardType, &reading) &&
                        reading.cbCardCount == cbCount;
    if (!bTyped) {
        Problem(who + "'s " + cards + " is not a " + cardtext::TypeName(play.cbCardType));
    } else if (m_Turn.cbCardCount > 0 &&
               !m_Logic.CompareCard(m_Turn.cbResultCard, m_Turn.cbCardCount, m_Turn.cbCardType,
                                    reading.cbResultCard, cbCount, play.cbCardType)) {
        // Reached when there is a play on the table to beat. On a lead m_Turn is empty and any
        // valid type will do.
        Problem(who + "'s " + cards + " does not beat " + cardtext::DescribePlay(m_Turn) + ": " +
                cardtext::WhyRefused(m_Logic, cbHeld, cbCount, m_Turn.cbResultCard,
                                     m_Turn.cbCardCount, m_Turn.cbCardType));
    }
    // Kept as played; CheckCards turns wild cards back into their held form when it needs them.
    for (uint8_t i = 0; i < cbCount; ++i) m_Played[wChair].push_back(play.cbCardData[i]);
    if (cbCount > m_cbCount[wChair]) {
        Problem(who + " played " + Count(cbCount, "card", "cards") + " holding " +
                std::to_string(m_cbCount[wChair]));
        // Held at 0, because 2 minus 3 in a uint8_t would give 255.
        m_cbCount[wChair] = 0;
    } else {
        m_cbCount[wChair] = static_cast<uint8_t>(m_cbCount[wChair] - cbCount);
    }
    // Passes are not counted. OnEnd needs the number of real plays to recognise a spring.
    ++m_cbPlays[wChair];
    const bool bBomb = IsBombType(play.cbCardType);
    // The kinds are kept apart because MultipleReasons names each one. Hard and soft bombs can
    // repeat and are counted; wild bomb and rocket are flags worth one doubling each.
    if (play.cbCardType == TYPE_SOFT_BOMB) ++m_nSoftBombs;
    if (play.cbCardType == TYPE_HARD_BOMB) ++m_nHardBombs;
    if (play.cbCardType == TYPE_WILD_BOMB) m_bWildBomb = true;
    if (play.cbCardType == TYPE_ROCKET) m_bRocket = true;
    // A chair without cards has ended the hand, so no one should be next.
    const uint16_t wExpectNext = m_cbCount[wChair] == 0 ? kNone : Next(wChair);
    if (play.wNextUser != wExpectNext)
        Problem("after " + who + "'s play the turn went to " + Seat(play.wNextUser) + ", not " +
                Seat(wExpectNext));
    // The record's turn is followed even when it was just reported as wrong, so one slip does not
    // raise a problem on each later move.
    m_wCurrent = play.wNextUser;
    // This play becomes the one to beat, and its chair the one to whom the turn returns after two
    // passes.
    m_Turn = tagOutCardResult{};
    m_Turn.cbCardType = play.cbCardType;
    m_Turn.cbCardCount = cbCount;
    std::copy(play.cbCardData, play.cbCardData + cbCount, m_Turn.cbResultCard);
    m_wTurnUser = wChair;

    std::string line = "  " + who + ": " + cards + " (" + cardtext::DescribePlay(m_Turn) + ")";
    if (bBomb) line += ", the multiple doubles";
    // The count is the one after this play: 0 is told as being out of cards, 1 or 2 as cards left,
    // and more is not mentioned.
    if (m_cbCount[wChair] == 0)
        line += "; " + who + (wChair == m_wPlayer ? " are" : " is") + " out of cards";
    else if (m_cbCount[wChair] <= 2)
        line += "; " + Count(m_cbCount[wChair], "card", "cards") + " left";
    return {line};
}

std::vector<std::string> CHandAccount::OnPass(const CMD_S_PassCard& pass) {
    ++m_nMove;
    const uint16_t wChair = pass.wPassUser;
    if (!Playing()) Problem("a pass came before the play started");
    if (!IsChair(wChair)) {
        Problem("a pass of no chair");
        return {};
    }
    const std::string who = Seat(wChair);
    if (wChair != m_wCurrent)
        Problem(who + " passed out of turn (" + Seat(m_wCurrent) + " was to act)");
    // An empty m_Turn means that this chair leads and has nothing to pass on.
    if (m_Turn.cbCardCount == 0) Problem(who + " passed on a lead (a leader must play)");
    const uint16_t wNext = Next(wChair);
    if (pass.wNextUser != wNext)
        Problem("after " + who + "'s pass the turn went to " + Seat(pass.wNextUser));
    // A turn ends when the next to act is the chair that played last. If chair 0 plays and chair 1
    // passes, chair 2 is next and the turn goes on; if chair 2 passes too, it is chair 0 again and
    // the turn clears.
    const bool bNewTurn = m_Turn.cbCardCount > 0 && wNext == m_wTurnUser;
    if ((pass.cbNewTurn != 0) != bNewTurn)
        Problem(bNewTurn ? "everyone passed but the turn was not cleared"
                         : "the turn was cleared before everyone passed");
    m_wCurrent = pass.wNextUser;
    std::string line = "  " + who + ": pass";
    // The record's flag decides here and not bNewTurn, so the account stays in step with the
    // table. An emptied m_Turn makes the next play a lead.
    if (pass.cbNewTurn != 0) {
        m_Turn = tagOutCardResult{};
        line += "; " + Seat(pass.wNextUser) + Verb(pass.wNextUser, "leads|lead");
    }
    return {line};
}

uint64_t CHandAccount::ExpectedMultiple(const uint16_t wChair) const {
    // Starts from the room and multiplies in the events shared by all three chairs, each step
    // capped by Times. OnEnd sets m_bSpring, so a value asked for earlier in the hand lacks that
    // doubling.
    uint64_t m = m_qwRoomMultiple;
    for (int i = 0; i < m_nSnags; ++i) m = Times(m, 2);
    m = Times(m, m_cbBackMultiple);
    m = Times(m, m_cbWildMultiple);
    if (m_bShowed) m = Times(m, 2);
    const int nDoubles = m_nHardBombs + m_nSoftBombs + (m_bWildBomb ? 1 : 0) + (m_bRocket ? 1 : 0) +
                         (m_bSpring ? 1 : 0);
    for (int i = 0; i < nDoubles; ++i) m = Times(m, 2);
    // With no landlord yet, a chair's own times card is the one personal factor.
    if (!IsChair(m_wLand)) return IsChair(wChair) ? Times(m, TimesFactor(m_cbTimes[wChair])) : m;
    m = Times(m, TimesFactor(m_cbTimes[m_wLand]));
    if (!IsChair(wChair)) return m;
    if (wChair != m_wLand) return Times(m, TimesFactor(m_cbTimes[wChair]));
    // The landlord settles with both farmers, so their factors are added. With a shared multiple
    // of 4 and a times card of 2 held by one farmer, the farmers stand at 8 and 4 and the landlord
    // at 4 × 3 = 12, the sum of the two.
    return Times(m, static_cast<uint64_t>(TimesFactor(m_cbTimes[Next(m_wLand)])) +
                        TimesFactor(m_cbTimes[Next(Next(m_wLand))]));
}

std::string CHandAccount::MultipleReasons(const uint16_t wChair) const {
    // Spells out the factors that ExpectedMultiple multiplies. A factor added there needs a part
    // here as well, or the text no longer explains the number in front of it.
    std::vector<std::string> parts;
    // Three snags read as "3 snags ×8". The shift is capped at 40, in line with kMultipleLimit,
    // because shifting a 64-bit value by 64 or more is undefined.
    const auto doubles = [&parts](const int n, const char* pszOne, const char* pszMany) {
        if (n <= 0) return;
        parts.push_back((n == 1 ? std::string(pszOne) : std::to_string(n) + " " + pszMany) + " ×" +
                        std::to_string(uint64_t{1} << std::min(n, 40)));
    };
    if (m_qwRoomMultiple > 1) parts.push_back("room ×" + std::to_string(m_qwRoomMultiple));
    doubles(m_nSnags, "snag", "snags");
    if (m_cbBackMultiple > 1) parts.push_back("bottom cards ×" + std::to_string(m_cbBackMultiple));
    if (m_cbWildMultiple > 1)
        parts.push_back("wild bottom card ×" + std::to_string(m_cbWildMultiple));
    if (m_bShowed) parts.push_back("shown hand ×2");
    doubles(m_nHardBombs, "hard bomb", "hard bombs");
    doubles(m_nSoftBombs, "soft bomb", "soft bombs");
    doubles(m_bWildBomb ? 1 : 0, "wild bomb", "wild bombs");
    doubles(m_bRocket ? 1 : 0, "rocket", "rockets");
    if (m_bSpring) {
        // A spring doubles for either side; whether the landlord ran out of cards decides which
        // name it gets.
        const bool bLandWon = IsChair(m_wLand) && m_cbCount[m_wLand] == 0;
        parts.push_back(bLandWon ? "spring ×2" : "anti-spring ×2");
    }
    if (IsChair(m_wLand) && m_cbTimes[m_wLand] != 0)
        parts.push_back("the landlord's times card ×" + std::to_string(m_cbTimes[m_wLand]));
    if (IsChair(wChair) && wChair != m_wLand && m_cbTimes[wChair] != 0)
        parts.push_back("times card ×" + std::to_string(m_cbTimes[wChair]));
    if (IsChair(wChair) && wChair == m_wLand) {
        // Without times cards this is 1 + 1, so the landlord's text shows ×2.
        const unsigned nFactor =
            TimesFactor(m_cbTimes[Next(m_wLand)]) + TimesFactor(m_cbTimes[Next(Next(m_wLand))]);
        parts.push_back("the landlord plays against both farmers ×" + std::to_string(nFactor));
    }
    std::string text = std::to_string(ExpectedMultiple(wChair));
    // Not reached for the landlord, who has the part about both farmers in the list.
    if (parts.empty()) return text + " (no snag, bomb or spring)";
    text += " (";
    for (size_t i = 0; i < parts.size(); ++i) text += (i > 0 ? ", " : "") + parts[i];
    return text + ")";
}

std::vector<std::string> CHandAccount::OnEnd(const CMD_S_GameEnd& end) {
    std::vector<std::string> lines;
    if (!m_bInHand) {
        Problem("a game end came without a hand");
        // Counted here because the early return skips the count at the bottom.
        ++m_qwBrokenHands;
        return lines;
    }
    m_bInHand = false;
    ++m_qwHandsEnded;
    m_nMove = 0;
    // The cards are compared even if the hand stopped early. The settlement is checked only once a
    // chair has run out, since that is what decides the winner.
    CheckCards(end);
    const bool bPlayedOut =
        IsChair(m_wLand) &&
        (end.cbCardCount[0] == 0 || end.cbCardCount[1] == 0 || end.cbCardCount[2] == 0);
    if (bPlayedOut) {
        const bool bLandWon = end.cbCardCount[m_wLand] == 0;
        const uint16_t wF1 = Next(m_wLand), wF2 = Next(wF1);
        // Spring means that neither farmer made a play, anti-spring that the landlord's first play
        // stayed the only one. It has to be set before CheckSettlement and the text below, because
        // ExpectedMultiple reads it.
        m_bSpring = bLandWon ? m_cbPlays[wF1] == 0 && m_cbPlays[wF2] == 0 : m_cbPlays[m_wLand] == 1;
        CheckSettlement(end);
        std::string line =
            bLandWon ? "result: the landlord (" + Seat(m_wLand) + ") wins"
                     : "result: the farmers (" + Seat(wF1) + " and " + Seat(wF2) + ") win";
        if (m_bSpring)
            line += bLandWon ? "; spring: the farmers never played"
                             : "; anti-spring: the landlord played only once";
        lines.push_back(line);
        // Told from the player's side when the player is a farmer; otherwise the farmer after the
        // landlord stands for both.
        const uint16_t wView = IsChair(m_wPlayer) && m_wPlayer != m_wLand ? m_wPlayer : wF1;
        std::string line2 = "multiple: " + MultipleReasons(wView) + " for " +
                            (wView == m_wPlayer ? "you" : "each farmer") + "; the landlord's " +
                            std::to_string(ExpectedMultiple(m_wLand));
        // At a cell score of 1 the coins equal the multiple, so this part is left out. At 10 with
        // a multiple of 4 it says 40 coins.
        if (m_lCell != 1)
            line2 +=
                "; at a cell score of " + std::to_string(m_lCell) + ", " +
                Count(m_lCell * static_cast<int64_t>(ExpectedMultiple(wView)), "coin", "coins") +
                (wView == m_wPlayer ? " for you" : " a farmer");
        lines.push_back(line2);
    } else {
        lines.push_back("result: the hand ended before anyone played out");
    }
    std::string coins = "coins this hand:";
    for (uint16_t c = 0; c < LAND_PLAYER_COUNT; ++c) {
        // The player comes first and the others follow in turn order: for a player in chair 2 the
        // list runs 2, 0, 1.
        const uint16_t wChair = IsChair(m_wPlayer) ? static_cast<uint16_t>((m_wPlayer + c) % 3) : c;
        coins += (c > 0 ? ", " : " ") + Seat(wChair) + " " + Signed(end.lGameScore[wChair]);
    }
    lines.push_back(coins);
    // A hand counts as broken once, however many problems it had.
    if (!m_Problems.empty()) ++m_qwBrokenHands;
    return lines;
}

void CHandAccount::CheckCards(const CMD_S_GameEnd& end) {
    size_t nLeft = 0;
    for (const uint8_t cbCount : end.cbCardCount) nLeft += cbCount;
    // cbCardData is read below by a running offset without further tests, so the counts are
    // bounded first: each hand by what a chair can hold, the sum by the deck.
    if (nLeft > LAND_FULL_COUNT || end.cbCardCount[0] > LAND_MAX_COUNT ||
        end.cbCardCount[1] > LAND_MAX_COUNT || end.cbCardCount[2] > LAND_MAX_COUNT) {
        Problem("the end record leaves more cards than a hand or the deck holds");
        return;
    }
    // Indexed by the card byte itself; 256 places cover each value a byte can take.
    uint8_t cbSeen[256] = {};
    size_t nAt = 0;
    bool bBad = false;
    for (uint16_t c = 0; c < LAND_PLAYER_COUNT; ++c) {
        if (end.cbCardCount[c] != m_cbCount[c])
            Problem(Seat(c) + " holds " + Count(end.cbCardCount[c], "card", "cards") +
                    " by the end record, " + std::to_string(m_cbCount[c]) + " by the plays");
        // What the chair had: its plays (wild cards as held) and what it kept.
        std::vector<uint8_t> had;
        for (const uint8_t cbCard : m_Played[c]) had.push_back(m_Logic.GetOriginalCard(cbCard));
        // Reads on by the counts of the end record, even where they differ from the tracked ones,
        // since they are what divides cbCardData between the chairs.
        for (uint8_t i = 0; i < end.cbCardCount[c]; ++i) had.push_back(end.cbCardData[nAt++]);
        for (const uint8_t cbCard : had) {
            // A card seen twice is as bad as an invalid one. An invalid byte ends the test early
            // and is not marked as seen.
            if (!IsNaturalCard(cbCard) || cbSeen[cbCard]++ != 0) bBad = true;
        }
        // Both lists are sorted, as the order of play says nothing about the deal. Chairs whose
        // deal stayed hidden are covered by the deck check alone.
        if (m_bDealKnown[c]) {
            std::vector<uint8_t> dealt(m_cbDeal[c], m_cbDeal[c] + m_cbDealCount[c]);
            std::sort(dealt.begin(), dealt.end());
            std::sort(had.begin(), had.end());
            if (dealt != had)
                Problem(Seat(c) + " played and kept other cards than " +
                        (c == m_wPlayer ? std::string("you were") : Seat(c) + " was") + " dealt");
        }
    }
    size_t nMissing = 0;
    for (const uint8_t cbCard : CLandLogic::m_cbCardData) {
        // Complements the test for doubles: if one card turns up in place of another, the one it
        // replaced is counted as missing.
        if (cbSeen[cbCard] == 0) ++nMissing;
    }
    if (bBad || nMissing != 0)
        Problem("the 54 cards are not each played or kept once (" +
                Count(static_cast<int64_t>(nMissing), "card", "cards") + " missing)");
    if (m_bBackKnown && IsChair(m_wLand)) {
        for (const uint8_t cbCard : m_cbBack) {
            bool bFound = false;
            for (const uint8_t cbPlayed : m_Played[m_wLand])
                bFound = bFound || m_Logic.GetOriginalCard(cbPlayed) == cbCard;
            // The landlord's kept cards start after those of the lower chairs. With counts of 4, 0
            // and 6 and the landlord in chair 2, they are bytes 4 to 9.
            size_t nFrom = 0;
            for (uint16_t c = 0; c < m_wLand; ++c) nFrom += end.cbCardCount[c];
            for (uint8_t i = 0; i < end.cbCardCount[m_wLand]; ++i)
                bFound = bFound || end.cbCardData[nFrom + i] == cbCard;
            if (!bFound)
                Problem("the bottom card " + cardtext::ShowCard(cbCard) +
                        " never reached the landlord");
        }
    }
}

void CHandAccount::CheckSettlement(const CMD_S_GameEnd& end) {
    // Needs a valid m_wLand, which is used as an index, and a settled m_bSpring. OnEnd sees to
    // both before the call.
    const bool bLandWon = end.cbCardCount[m_wLand] == 0;
    const uint16_t wF1 = Next(m_wLand), wF2 = Next(wF1);
    constexpr uint64_t kInt32Max = std::numeric_limits<int32_t>::max();
    for (uint16_t c = 0; c < LAND_PLAYER_COUNT; ++c) {
        const uint64_t qwExpected = ExpectedMultiple(c);
        // An expected total above the 32-bit range, which includes a capped one, is not compared
        // with the record.
        if (qwExpected <= kInt32Max &&
            static_cast<int64_t>(end.lTotalMultiple[c]) != static_cast<int64_t>(qwExpected))
            Problem(Seat(c) + "'s total multiple is " + std::to_string(end.lTotalMultiple[c]) +
                    ", the events make it " + MultipleReasons(c));
    }
    // Raw scores: each farmer his own stake, the landlord the sum of both.
    const int64_t lStake1 =
        static_cast<int64_t>(std::min<uint64_t>(ExpectedMultiple(wF1), kInt32Max)) * m_lCell;
    const int64_t lStake2 =
        static_cast<int64_t>(std::min<uint64_t>(ExpectedMultiple(wF2), kInt32Max)) * m_lCell;
    // Half the 32-bit range for each farmer keeps the landlord's sum inside it: twice 1073741823
    // is 2147483646. The raw scores of larger stakes are not compared.
    if (m_lCell >= 0 && lStake1 <= static_cast<int64_t>(kInt32Max / 2) &&
        lStake2 <= static_cast<int64_t>(kInt32Max / 2)) {
        int64_t lRaw[LAND_PLAYER_COUNT] = {};
        lRaw[wF1] = bLandWon ? -lStake1 : lStake1;
        lRaw[wF2] = bLandWon ? -lStake2 : lStake2;
        // At a cell score of 10 and a multiple of 4 for each farmer, a landlord's win gives the
        // farmers -40 each and the landlord +80.
        lRaw[m_wLand] = -(lRaw[wF1] + lRaw[wF2]);
        for (uint16_t c = 0; c < LAND_PLAYER_COUNT; ++c) {
            if (end.lRawScore[c] != lRaw[c])
                Problem(Seat(c) + "'s raw score is " + std::to_string(end.lRawScore[c]) +
                        ", cell score × multiple makes it " + std::to_string(lRaw[c]));
        }
    }
    int64_t lSum = 0;
    for (uint16_t c = 0; c < LAND_PLAYER_COUNT; ++c) {
        const int64_t lRaw = end.lRawScore[c];
        const int64_t lScore = end.lGameScore[c];
        lSum += lScore;
        // The mask keeps the win, loss or draw part of the flags; the spring flag is tested on its
        // own further down.
        const uint8_t cbResult = end.cbResultFlag[c] & GAME_RESULT_DRAW;
        const uint8_t cbExpect = lRaw > 0   ? GAME_RESULT_WIN
                                 : lRaw < 0 ? GAME_RESULT_LOST
                                            : GAME_RESULT_DRAW;
        if (cbResult != cbExpect) Problem(Seat(c) + "'s win or loss flag does not match the score");
        // True for the landlord if the landlord won, and for a farmer if the landlord lost.
        const bool bWon = (c == m_wLand) == bLandWon;
        // At a cell score of 0 a winner's raw score is 0 too, so the comparison is made only for a
        // positive cell score.
        if (bWon != (lRaw > 0) && m_lCell > 0)
            Problem(Seat(c) + (bWon ? " won but scores " : " lost but scores ") + Signed(lRaw));
        // Caps only shrink a score, never turn it round.
        if ((lRaw >= 0 && (lScore < 0 || lScore > lRaw)) ||
            (lRaw < 0 && (lScore > 0 || lScore < lRaw)))
            Problem(Seat(c) + " scores " + Signed(lScore) + " against a raw score of " +
                    Signed(lRaw));
        const bool bSpringFlag = (end.cbResultFlag[c] & GAME_RESULT_SPRING) != 0;
        // The flag is expected on the winning side: the landlord alone after a spring, both
        // farmers after an anti-spring.
        const bool bSpringExpected = m_bSpring && ((c == m_wLand) == bLandWon);
        if (bSpringFlag != bSpringExpected)
            Problem(Seat(c) + (bSpringExpected ? " lacks the spring flag"
                                               : " has a spring flag it should not"));
    }
    // Taken over the final scores and not the raw ones, so a cap applied to one side has to show
    // on the other side as well.
    if (lSum != 0) Problem("the scores sum to " + Signed(lSum) + ", not 0");
}
