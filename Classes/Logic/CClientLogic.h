#pragma once
// Rules object of the table client: the card rules plus what the seated
// player's screen needs (longest straight in a selection, a rough grade of a
// dealt hand, a bomb estimate, the cards flashed before the wild card shows).

#include "Logic/CLandLogic.h"

class CClientLogic : public CLandLogic {
public:
    CClientLogic() = default;
    ~CClientLogic() override = default;
    void Reset() override;

    // The longest single line inside the selection (lowest start among equals).
    void GetMaxLenSingleLineCard(tagPromCardResult& result, const BYTE cbCards[],
                                 BYTE cbCount) const;
    // GUIDE_STRONG, GUIDE_MIDDLING or GUIDE_WEAK.
    BYTE GetGuidCardType(const BYTE cbCards[], BYTE cbCount) const;
    // Estimated bombs of a hand; works on a copy, the caller's order is kept.
    BYTE GetBombCounts(const BYTE cbCards[], BYTE cbCount, BYTE cbWildCount) const;
    // Groups of a hand sorted by value; false for a run above four or a byte that is no card.
    bool AnalysebCardData(const BYTE cbCards[], BYTE cbCount, tagAnalyseResult& result) const;
    static BYTE GetJokerCardCount(const BYTE cbCards[], BYTE cbCount);
    // cbCount cards drawn at random from the 52 cards without jokers.
    static void RandCardLaiZiList(BYTE cbOut[], BYTE cbCount);
};
