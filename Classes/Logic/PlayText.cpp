/*
 * Puts plays and refusals into words for the player. WhyRefused asks the rules object for the
 * verdict first and, when the play is refused, tests the possible reasons from the most general to
 * the most specific until one fits. It reads both the turn and the player's cards as normalized
 * plays, so that DescribePlay can name them from their first card and LineBottom can find the low
 * end of a line. The order of the tests matters, because later messages rely on what earlier ones
 * have ruled out.
 */
#include "Logic/PlayText.h"

#include <set>

#include "Logic/CardText.h"

namespace cardtext {
namespace {

std::string Plural(const BYTE cbCard) {
    return RankText(cbCard) + "s";
}

// The lowest card of a line's main part (the threes of a plane, every card of a line).
BYTE LineBottom(const tagOutCardResult& play) {
    // Relies on normalized order: the main part comes first, highest rank first, so its last card
    // is the lowest. Eight cards of threes with singles give 8 / 4 * 3 = 6, so index 5 is read.
    BYTE cbMain = play.cbCardCount;
    if (play.cbCardType == TYPE_THREE_LINE_TAKE_ONE)
        cbMain = static_cast<BYTE>(play.cbCardCount / 4 * 3);
    if (play.cbCardType == TYPE_THREE_LINE_TAKE_TWO)
        cbMain = static_cast<BYTE>(play.cbCardCount / 5 * 3);
    return cbMain > 0 ? play.cbResultCard[cbMain - 1] : 0;
}

bool IsBombOrRocket(const BYTE cbType) {
    return IsBombType(cbType);
}

// Why cards that form no type are none: a hint for the cases a player meets most.
std::string NoTypeHint(const CLandLogic& logic, const BYTE cbCards[], const BYTE cbCount) {
    BYTE cbIndex[RANK_COUNT] = {};
    logic.SwitchCardToIndex(cbCards, cbCount, cbIndex, false);
    const BYTE cbWild = logic.CountLaziCard(cbCards, cbCount);
    std::set<BYTE> ranks;
    bool bAllSingle = true;
    // bAllSingle stays true only while no rank occurs more than once.
    for (BYTE i = 0; i < RANK_COUNT; ++i) {
        if (cbIndex[i] > 0) ranks.insert(i);
        if (cbIndex[i] > 1) bAllSingle = false;
    }
    // The first hint that fits wins, so five single cards with both jokers get this one and not
    // the hint about lines.
    if (cbIndex[INDEX_SMALL_JOKER] > 0 && cbIndex[INDEX_BIG_JOKER] > 0 && cbCount > 2)
        return " (the two jokers are the rocket only on their own)";
    // Skipped when a wild card is present, since that card may stand for another rank. "3 4 5 6 2"
    // is a case that gets this hint.
    if (bAllSingle && cbWild == 0 && cbCount >= 5 &&
        (cbIndex[INDEX_TWO] > 0 || cbIndex[INDEX_SMALL_JOKER] > 0 || cbIndex[INDEX_BIG_JOKER] > 0))
        return " (a line may not hold a 2 or a joker)";
    if (cbCount == 2) return " (two cards play only as a pair or as the rocket)";
    if (bAllSingle && cbWild == 0 && cbCount > 2 && cbCount < 5)
        return " (a single line needs five ranks or more)";
    return "";
}

}  // namespace

// The count is tested before the first card is read, as an empty play has no top card. That first
// card names the play, so the cards must be in normalized order.
std::string DescribePlay(const tagOutCardResult& play) {
    if (play.cbCardCount == 0) return "nothing";
    const BYTE cbTop = play.cbResultCard[0];
    switch (play.cbCardType) {
        case TYPE_SINGLE:
            return "a single " + RankText(cbTop);
        case TYPE_PAIR:
            return "a pair of " + Plural(cbTop);
        case TYPE_THREE:
            return "three " + Plural(cbTop);
        case TYPE_THREE_TAKE_ONE:
            return "three " + Plural(cbTop) + " with one";
        case TYPE_THREE_TAKE_TWO:
            return "three " + Plural(cbTop) + " with a pair";
        case TYPE_FOUR_TAKE_SINGLES:
            return "four " + Plural(cbTop) + " with two singles";
        case TYPE_FOUR_TAKE_PAIRS:
            return "four " + Plural(cbTop) + " with two pairs";
        case TYPE_SINGLE_LINE:
        case TYPE_DOUBLE_LINE:
        case TYPE_THREE_LINE:
        case TYPE_THREE_LINE_TAKE_ONE:
        case TYPE_THREE_LINE_TAKE_TWO:
            // The top card comes first and the bottom one ends the main part, so 7 6 5 4 3 reads
            // "from 3 to 7".
            return std::string("a ") + TypeName(play.cbCardType) + " from " +
                   RankText(LineBottom(play)) + " to " + RankText(cbTop);
        case TYPE_SOFT_BOMB:
            return "a soft bomb of " + Plural(cbTop);
        case TYPE_HARD_BOMB:
            return "a hard bomb of " + Plural(cbTop);
        case TYPE_WILD_BOMB:
            return "the wild bomb";
        case TYPE_ROCKET:
            return "the rocket";
        default:
            return "no play";
    }
}

std::string WhyRefused(const CLandLogic& logic, const BYTE cbCards[], const BYTE cbCount,
                       const BYTE cbTurnCards[], const BYTE cbTurnCount, const BYTE cbTurnType) {
    if (cbCount == 0) return "no cards";
    if (cbCount > MAX_CARD_COUNT) return "a play holds at most 20 cards";
    // VerdictOutCard alone decides; everything after it only looks for words for the refusal.
    if (logic.VerdictOutCard(cbCards, cbCount, cbTurnCards, cbTurnCount, cbTurnType, nullptr))
        return "";
    const BYTE cbOwnType = logic.GetCardType(cbCards, cbCount, nullptr);
    const std::string invalid =
        ShowCards(cbCards, cbCount) + " is not a valid play: no card type fits " +
        (cbCount == 1 ? std::string("it") : std::to_string(cbCount) + " cards like these") +
        NoTypeHint(logic, cbCards, cbCount);
    // On a lead there is nothing to beat, so the missing card type is the only reason left.
    const bool bLead = cbTurnCount == 0 || cbTurnType == TYPE_INVALID;
    if (bLead) return invalid;

    CardResultArray turnList;
    tagOutCardResult turn{};
    // The turn's cards are read again to get them in normalized order; if they give no type, the
    // result is filled from the cards and type as passed in.
    if (logic.GetCardType(cbTurnCards, cbTurnCount, &turnList) != TYPE_INVALID) {
        turn = turnList[0];
    } else {
        logic.SetOutCardResult(turn, cbTurnType, cbTurnCards, cbTurnCount, true);
    }
    // The same cards may fit several types, so the type they were played as replaces the one just
    // found.
    turn.cbCardType = cbTurnType;
    const std::string turnText = DescribePlay(turn);
    if (cbTurnType == TYPE_ROCKET) return "nothing beats the rocket";

    tagOutCardResult bomb{};
    const BYTE cbBomb = logic.AnalyseBombType(cbCards, cbCount, &bomb);
    tagOutCardResult asTurn{};
    const bool bReadsAsTurn = logic.IsCardType(cbCards, cbCount, cbTurnType, &asTurn);
    // The cards count as invalid only when all three readings fail: a bomb, a type of their own
    // and the type on the turn.
    if (cbBomb == TYPE_INVALID && cbOwnType == TYPE_INVALID && !bReadsAsTurn) return invalid;
    if (cbBomb != TYPE_INVALID) {
        if (cbTurnType == TYPE_WILD_BOMB) return "only the rocket beats the wild bomb";
        if (cbBomb == TYPE_SOFT_BOMB && cbTurnType == TYPE_HARD_BOMB)
            return "a soft bomb does not beat a hard bomb";
        return DescribePlay(bomb) + " is not higher than " + turnText;
    }
    if (IsBombOrRocket(cbTurnType)) return "only a higher bomb or the rocket beats " + turnText;

    // The count is compared before the type, so six cards against a line of five are told about
    // the number.
    if (cbCount != cbTurnCount) {
        return std::to_string(cbCount) + " cards do not answer " + turnText + ": an answer has " +
               std::to_string(cbTurnCount) + " cards, of the same type";
    }
    // cbOwnType names a real type here: with no bomb and no reading as the turn's type, an invalid
    // one has already returned.
    if (!bReadsAsTurn) {
        return std::string("a ") + TypeName(cbOwnType) + " does not answer a " +
               TypeName(cbTurnType) + ": an answer has the same type";
    }
    return DescribePlay(asTurn) + " is not higher than " + turnText;
}

}  // namespace cardtext
