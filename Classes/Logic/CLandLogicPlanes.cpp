// The planes of every legal play: k threes in a line and k wings.
//
// A plane with wild cards is read by IsThreeLineTakeOne or IsThreeLineTakeTwo,
// which scan from the A down for a run of threes the wild cards complete.
// Whether that run is the plane's own line depends on the line and on the
// wings above it; the usual cases are settled here from the scan's steps, and
// the rest are given to the rule.

#include <cstring>

#include "Logic/CLandLogicPlayLister.h"

// k threes in a line and k wings (singles or pairs), the wings chosen in
// rising order of rank, a rank again while the hand has cards for it.
void CLandLogic::PlayLister::Planes(const BYTE cbWing) {
    const BYTE cbType = cbWing == 1 ? TYPE_THREE_LINE_TAKE_ONE : TYPE_THREE_LINE_TAKE_TWO;
    const BYTE cbPer = static_cast<BYTE>(3 + cbWing);
    cbPlaneType = cbType;
    for (BYTE k = 2; k * cbPer <= MAX_CARD_COUNT; ++k) {
        if (!bLead && k * cbPer != cbTurnCount) continue;
        for (int top = k - 1; top <= INDEX_ACE; ++top) {
            if (!bLead && top <= cbTurnTop) continue;
            const int nBottom = top - k + 1;
            const BYTE cbLineWild = LineNeed(3, nBottom, top);
            if (cbLineWild > cbWildHeld) continue;
            // The rule never reads a pair line's top of wild cards alone: it
            // leaves the run one three short.
            if (cbWing == 2 && cbNatural[top] == 0) continue;
            for (int j = nBottom; j <= top; ++j) Add(j, 3);
            nLineLow = nBottom;
            nLineTop = top;
            ListPlaneWings(cbWing, cbLineWild);
            Wings(cbWing, k, 0);
            for (int j = nBottom; j <= top; ++j) Remove(j, 3);
        }
    }
}

// A wing goes on a rank with a natural card to spare, or is a wild card as
// itself (singles); the rule never reads a pair of 2s beside wild cards.
// A plane is complex when its normalized order is not simply its line then
// its wings: a three outside its line (a pair wing's four is two pairs), or
// five cards of a rank. Single wings stacked on a natural rank above the
// line, where the rule scans for its run, are settled apart.
void CLandLogic::PlayLister::ListPlaneWings(const BYTE cbWing, const BYTE cbLineWild) {
    const BYTE* const pWings = cbWing == 1 ? cbSingleWing : cbPairWing;
    const BYTE cbWings = cbWing == 1 ? cbSingleWings : cbPairWings;
    cbPlaneWings = 0;
    for (BYTE i = 0; i < cbWings; ++i) {
        const int r = pWings[i];
        const bool bInLine = r >= nLineLow && r <= nLineTop;
        if (bInLine && cbNatural[r] < 4 && r != cbWildIndex) continue;
        if (cbWing == 2 && r == INDEX_TWO && cbLineWild > 0) continue;
        cbPlaneWing[cbPlaneWings++] = static_cast<BYTE>(r);
        cbComplexFrom[r] = bInLine || cbWing == 2 ? 5 : 3;
        cbStackFrom[r] =
            cbWing == 1 && r > nLineTop && r <= INDEX_ACE && r != cbWildIndex ? 2 : 255;
        cbNoteFrom[r] = std::min(cbComplexFrom[r], cbStackFrom[r]);
    }
}

// The wings from the nFrom-th rank on. A wing takes a natural card to spare
// first; a single may be a wild card as itself, a pair a natural card and a
// wild card.
void CLandLogic::PlayLister::Wings(const BYTE cbWing, const BYTE cbLeft, const int nFrom) {
    for (int k = nFrom; k < cbPlaneWings; ++k) {
        const int s = cbPlaneWing[k];
        const BYTE c = cbCount[s];
        BYTE cbWildPart = 0;
        if (cbWing == 1) {
            if (c >= cbNatural[s]) {
                if (s != cbWildIndex) continue;
                cbWildPart = 1;
            }
        } else {
            if (c >= cbNatural[s]) continue;
            cbWildPart = c + 2 > cbNatural[s] ? 1 : 0;
        }
        if (cbWild + cbWildPart > cbWildHeld) continue;
        const BYTE cbAfter = static_cast<BYTE>(c + cbWing);
        cbCount[s] = cbAfter;
        cbCards = static_cast<BYTE>(cbCards + cbWing);
        cbWild = static_cast<BYTE>(cbWild + cbWildPart);
        qwRanks += At(s, cbWing);
        const bool bNote = cbAfter >= cbNoteFrom[s];
        if (bNote) NoteWing(s, c, cbAfter);
        cbWingAt[cbWingCount++] = static_cast<BYTE>(s);
        if (cbLeft == 1) {
            EmitPlane();
        } else {
            Wings(cbWing, static_cast<BYTE>(cbLeft - 1), k);
        }
        --cbWingCount;
        if (bNote) NoteWing(s, cbAfter, c);
        qwRanks -= At(s, cbWing);
        cbWild = static_cast<BYTE>(cbWild - cbWildPart);
        cbCards = static_cast<BYTE>(cbCards - cbWing);
        cbCount[s] = c;
    }
}

void CLandLogic::PlayLister::EmitPlane() {
    const BYTE cbType = cbPlaneType;
    if (cbComplexRanks > 0) {
        EmitComplexPlane();
        return;
    }
    if (cbWild > 0) {
        const Reading reading = cbType == TYPE_THREE_LINE_TAKE_ONE ? PlaneWithSinglesReading()
                                                                   : PlaneWithPairsReading();
        if (reading == Reading::kOther) return;
        if (reading == Reading::kAsk && !ReadsAsShape(cbType)) return;
    }
    Push(cbType, static_cast<BYTE>(nLineTop));
}

// A complex plane is checked on its cards: its first normalized card must
// be its line's top, and its cards must read as the type.
void CLandLogic::PlayLister::EmitComplexPlane() {
    const BYTE cbType = cbPlaneType;
    const BYTE cbTop = static_cast<BYTE>(nLineTop);
    BYTE cbSent[MAX_CARD_COUNT];
    SentCards(cbType, cbSent);
    if (GetCardIndex(cbSent[0]) != cbTop) return;
    if (cbWild == 0) {
        if (!logic.IsCardTypeByData(cbSent, cbCards, cbType)) return;
        if (bLead && logic.GetCardType(cbSent, cbCards, nullptr) == TYPE_INVALID) return;
    } else if (!ReadsAsShape(cbType)) {
        return;
    }
    Push(cbType, cbTop);
}

// The shape's cards as the table would get them: naturals first, then the
// wild cards standing for what is missing; normalized for the type.
void CLandLogic::PlayLister::SentCards(const BYTE cbType, BYTE cbOut[MAX_CARD_COUNT]) const {
    BYTE n = 0;
    const BYTE cbWildCard = logic.m_cbLaiZiCard;
    for (int r = RANK_COUNT - 1; r >= 0; --r) {
        const BYTE c = cbCount[r];
        const BYTE cbNat = Held(r);
        for (BYTE i = 0; i < c; ++i) {
            if (i < cbNat) {
                cbOut[n++] = r >= INDEX_SMALL_JOKER
                                 ? static_cast<BYTE>(CARD_SMALL_JOKER + r - INDEX_SMALL_JOKER)
                                 : static_cast<BYTE>(IndexToValue(static_cast<BYTE>(r)) | (i << 4));
            } else {
                cbOut[n++] = logic.MakeSubstituteCard(cbWildCard, static_cast<BYTE>(r));
            }
        }
    }
    logic.NormalizeCard(cbOut, n, cbType);
}

// Do the plane's cards (naturals first, the wild cards after) read as the
// plane itself by the rule?
bool CLandLogic::PlayLister::ReadsAsShape(const BYTE cbType) const {
    const BYTE w = cbWild;
    const BYTE d = static_cast<BYTE>(cbCards - w);
    BYTE cbHeld[RANK_COUNT];
    for (int r = 0; r < RANK_COUNT; ++r) cbHeld[r] = Held(r);
    BYTE cbFill[MAX_CARD_COUNT];
    const bool bRead = cbType == TYPE_THREE_LINE_TAKE_ONE
                           ? logic.IsThreeLineTakeOne(cbHeld, d, w, cbFill)
                           : logic.IsThreeLineTakeTwo(cbHeld, d, w, cbFill);
    if (!bRead) return false;
    for (BYTE i = 0; i < w; ++i) {
        if (cbFill[i] >= RANK_COUNT) return false;
        ++cbHeld[cbFill[i]];
    }
    return std::memcmp(cbHeld, cbCount, RANK_COUNT) == 0;
}

// Three line with one (rule: IsThreeLineTakeOne). The rule scans from the A
// down for a run of threes the wild cards complete, starting a run only at
// a rank with natural cards. When it arrives at the line's top with no run
// open, the top has a natural card and every rank of the line joins in turn:
// the reading is the shape. A top of wild cards alone is skipped, and the
// run then started below takes the three wild cards of the top at the first
// rank under the line; only a line from the 3 gets its top back, as the
// rule puts a run that is one three short above itself.
//
// Only wings above the line can open a run before it. With at most one wing
// a rank there, each rank of such a run takes two wild cards, so the run
// cannot cross an empty rank and reaches the line only through a wing right
// above the top. That run goes on into the line until a rank cannot be
// completed with the two wild cards it holds: there the wing leaves the run
// and the line is read after all, if that rank has a natural card and is
// not the last; else the run is the wrong one.
CLandLogic::PlayLister::Reading CLandLogic::PlayLister::PlaneWithSinglesReading() const {
    const BYTE w = cbWild;
    const int nTop = nLineTop;
    const auto naturalWingAt = [this](const int r) {
        return r <= INDEX_ACE && r != cbWildIndex ? cbCount[r] : 0;
    };
    if (cbStackedAbove > 0) {
        // Two wings on a rank above the line. With two wild cards at most no
        // run there crosses an empty rank or grows to a plane, and only a
        // wing right above the top that they complete reaches the line.
        const BYTE h = naturalWingAt(nTop + 1);
        if (w <= 2 && h + w < 3) return Reading::kShape;
        // A plane of two with both wings on one rank x: one wild card makes
        // x a three, and three more the empty rank below it, a run of two;
        // with three wild cards the run ends there.
        if (cbWingCount == 2 && h == 0 && nTop == nLineLow + 1) {
            if (w >= 4) return Reading::kOther;
            if (cbNatural[nTop] > 0) return Reading::kShape;
            return nLineLow == 0 ? Reading::kShape : Reading::kOther;
        }
        return Reading::kAsk;
    }
    // Two adjacent wings that four wild cards complete are a run of two.
    if (w >= 4 && cbWingCount == 2 && nTop == nLineLow + 1) {
        const int a = cbWingAt[0];
        const int b = cbWingAt[1];
        if (a > nTop && b == a + 1 && b <= INDEX_ACE && a != cbWildIndex && b != cbWildIndex)
            return Reading::kOther;
    }
    // A run from the wings dies at an empty top.
    if (cbNatural[nTop] == 0) return nLineLow == 0 ? Reading::kShape : Reading::kOther;
    if (w < 2 || naturalWingAt(nTop + 1) == 0) return Reading::kShape;
    if (w >= 4 && naturalWingAt(nTop + 2) > 0) return Reading::kAsk;  // a run of two wings
    int nSlack = w;  // wild cards the line leaves once it is read down to j
    for (int j = nTop; j > nLineLow; --j) {
        const BYTE h = Held(j);
        if (h >= 3) continue;
        nSlack -= 3 - h;
        if (nSlack < 2) return h > 0 ? Reading::kShape : Reading::kOther;
    }
    return Reading::kOther;
}

// Three line with two (rule: IsThreeLineTakeTwo). The rule scans from the A
// down, so a pair of 2s is never read, and it starts its run at a rank with
// cards; a top of wild cards alone leaves a run one three short. A pair
// above the line that the wild cards complete to a three opens a run that
// is given up at the next rank, and the pair is read as a pair, unless the
// run goes on. Then the line's top opens the run and every rank of the line
// joins: the reading is the shape.
//
// A run from the pair right above the top goes on into the line, and is
// given up (the line read after all) only if it runs short of wild cards
// before it is complete: when the line needs none at its last rank and the
// pairs below the line none either.
CLandLogic::PlayLister::Reading CLandLogic::PlayLister::PlaneWithPairsReading() const {
    if (cbCount[INDEX_TWO] > 0) return Reading::kOther;
    BYTE L = cbWild;
    bool bRunFromAbove = false;
    for (int i = cbWingCount - 1; i >= 0; --i) {
        const int s = cbWingAt[i];
        if (s <= nLineTop) break;
        if (i + 1 < cbWingCount && cbWingAt[i + 1] == s) continue;  // one rank once
        const BYTE h = Held(s);
        if (h + L >= 3 && !(h == 4 && L == 0)) {
            const BYTE cbNeed = h >= 3 ? 0 : static_cast<BYTE>(3 - h);
            if (s - 1 == nLineTop && cbCount[s] == 2) {
                bRunFromAbove = true;
            } else if (s - 1 == nLineTop || cbCount[s - 1] > 0 || L - cbNeed >= 3) {
                // A pair's run into the empty rank below makes a line of two threes.
                if (cbCount[s] == 2 && cbCount[s - 1] == 0 && s - 1 > nLineTop &&
                    nLineTop == nLineLow + 1)
                    return Reading::kOther;
                return Reading::kAsk;
            }
        }
        L = static_cast<BYTE>(L - (cbCount[s] - h));
    }
    if (!bRunFromAbove) return Reading::kShape;
    if (Held(nLineLow) < 3) return Reading::kOther;
    for (BYTE i = 0; i < cbWingCount && cbWingAt[i] < nLineLow; ++i) {
        if (cbCount[cbWingAt[i]] > Held(cbWingAt[i])) return Reading::kOther;
    }
    return Reading::kShape;
}
