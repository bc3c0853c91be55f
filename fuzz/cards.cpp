// Drives recognition, comparison and search with arbitrary bytes and a random
// wild card. Lists live in buffers of exactly their stated size so that any
// read past a list is caught; counts above 20 must be refused.
//
// Input: [wild][play count][play...][turn count][turn...][hand count][hand...]

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Logic/CClientLogic.h"

namespace {

// Turns the input into a wild card and three card lists, runs the card logic over them and aborts
// when results that must agree do not. Reader hands out zeros once the input is used up, so input
// of any length drives the whole sequence. What recognition, search and listing return is fed back
// into the logic, which has to accept its own answers. Calls with raw cards and raw types have no
// result check; they are there to expose faults inside the logic.
struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t Byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    // A list of up to 40 bytes (counts above 20 are passed on as they are).
    std::vector<BYTE> List(BYTE& count) {
        // The remainder allows 0 to 40, so counts above the limit of 20 do occur.
        count = static_cast<BYTE>(Byte() % 41);
        std::vector<BYTE> v;
        for (BYTE i = 0; i < count && n > 0; ++i) v.push_back(Byte());
        // Lowers the count to the bytes really read: a stated 30 with 4 bytes left gives a list
        // and a count of 4.
        count = static_cast<BYTE>(v.size()) < count ? static_cast<BYTE>(v.size()) : count;
        return v;
    }
};

// Unlike assert, this still works in builds with NDEBUG.
void Check(const bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    CClientLogic logic;
    const uint8_t wild = in.Byte();
    // A remainder of 0 sets no wild card, so play without one is covered too: 28 skips the call,
    // 29 makes it.
    if (wild % 14 != 0) logic.SetLaiZi(static_cast<BYTE>((wild % 14) | ((wild >> 4) & 0x30)));

    BYTE playCount = 0, turnCount = 0, handCount = 0;
    std::vector<BYTE> play = in.List(playCount);
    std::vector<BYTE> turn = in.List(turnCount);
    std::vector<BYTE> hand = in.List(handCount);
    // An empty list is passed as a null pointer with count 0, so the logic must cope with that
    // pair.
    const BYTE* pPlay = play.empty() ? nullptr : play.data();
    const BYTE* pTurn = turn.empty() ? nullptr : turn.data();
    BYTE* pHand = hand.empty() ? nullptr : hand.data();

    CardResultArray list;
    const BYTE type = logic.GetCardType(pPlay, playCount, &list);
    if (type != TYPE_INVALID) {
        Check(playCount <= MAX_CARD_COUNT && list.GetCount() == 1);
        const tagOutCardResult typed = list[0];
        // The typed cards must be recognized as the same type again, and the next check demands
        // that a play does not beat itself.
        Check(logic.GetCardType(typed.cbResultCard, typed.cbCardCount, nullptr) == type);
        Check(!logic.CompareCard(typed.cbResultCard, typed.cbCardCount, type, typed.cbResultCard,
                                 typed.cbCardCount, type));
    }
    for (BYTE t = 0; t <= TYPE_COUNT; ++t) {
        tagOutCardResult r;
        logic.IsCardType(pPlay, playCount, t, &r);
        logic.IsCardTypeByData(pPlay, playCount, t);
    }
    tagOutCardResult bomb;
    logic.AnalyseBombType(pPlay, playCount, &bomb);
    logic.IsNormalized(pPlay, playCount, 0, 15);
    logic.AnalyseCardTypeByData(pPlay, playCount);

    // The turn as the table would hold it, or raw bytes with a raw type.
    const BYTE rawType = in.Byte() % (TYPE_COUNT + 2);
    CardResultArray turnList;
    const BYTE turnType = logic.GetCardType(pTurn, turnCount, &turnList);
    // Points into turnList and is used down to the listing of plays, so turnList must not change
    // after this; the call below writes to list instead.
    const tagOutCardResult* pTyped = turnType != TYPE_INVALID ? &turnList[0] : nullptr;
    // Here rawType need not fit the turn's cards, and it can go up to TYPE_COUNT + 1.
    logic.VerdictOutCard(pPlay, playCount, pTurn, turnCount, rawType, &list);
    logic.CompareCard(pTurn, turnCount, rawType, pPlay, playCount, type);

    tagOutCardResult answer;
    if (logic.SearchOutCard(pHand, handCount, pTyped, &answer)) {
        Check(handCount <= MAX_CARD_COUNT);
        const BYTE* pTurnCards = pTyped ? pTyped->cbResultCard : nullptr;
        const BYTE cbTurnCount = pTyped ? pTyped->cbCardCount : 0;
        const BYTE cbTurnType = pTyped ? pTyped->cbCardType : 0;
        // A found answer must be accepted against the turn it was searched for. Without a
        // recognized turn, both sides work with no turn cards.
        Check(logic.VerdictOutCard(answer.cbResultCard, answer.cbCardCount, pTurnCards, cbTurnCount,
                                   cbTurnType, nullptr));
        // Works on a copy because the hand is searched again below. Removing the answer from it
        // must succeed, which proves that the answer uses only cards from the hand.
        std::vector<BYTE> copy(hand.begin(), hand.begin() + handCount);
        logic.GetOriginalCard(copy.data(), handCount, copy.data());
        Check(
            logic.SafeRemoveCard(answer.cbResultCard, answer.cbCardCount, copy.data(), handCount));
    }
    logic.SearchOutCard(pHand, handCount, pTurn, turnCount, rawType, &answer);

    // Every legal play: each one is made of the hand and taken on its turn.
    std::vector<tagOutCardPlay> plays;
    const BYTE* pListTurn = pTyped ? pTyped->cbResultCard : nullptr;
    const BYTE cbListCount = pTyped ? pTyped->cbCardCount : 0;
    const BYTE cbListType = pTyped ? pTyped->cbCardType : 0;
    logic.SearchAllOutCard(pHand, handCount, pListTurn, cbListCount, cbListType, plays);
    logic.SearchAllOutCard(pHand, handCount, pTurn, turnCount, rawType, plays);
    // Repeats the first search because the checks below judge against the typed turn. It reuses a
    // vector that has been through the raw search, so leftovers from that would show up as refused
    // plays.
    logic.SearchAllOutCard(pHand, handCount, pListTurn, cbListCount, cbListType, plays);
    // The cap of 64 bounds the time spent on one input.
    for (size_t i = 0; i < plays.size() && i < 64; ++i) {
        Check(handCount <= MAX_CARD_COUNT);
        tagOutCardResult cards;
        // A play that cannot be made is skipped and does not count as a failure.
        if (!logic.MakeOutCardPlay(pHand, handCount, plays[i], cards)) continue;
        Check(cards.cbCardCount == plays[i].cbCardCount);
        Check(logic.VerdictOutCard(cards.cbResultCard, cards.cbCardCount, pListTurn, cbListCount,
                                   cbListType, nullptr));
    }

    // Index-form helpers with arbitrary counts.
    BYTE counts[RANK_COUNT];
    // Each rank gets 0 to 5 cards, independent of the lists above.
    for (BYTE& c : counts) c = in.Byte() % 6;
    BYTE fill[MAX_CARD_COUNT];
    const BYTE naturals = CLandLogic::GetCardCountByIndex(counts);
    const BYTE wilds = in.Byte() % 6;
    for (BYTE t = 0; t <= TYPE_COUNT; ++t)
        logic.IsCardTypeByIndex(counts, naturals, t, wilds, fill);
    BYTE length = 0;
    logic.SearchLineByIndex(counts, in.Byte() % 5, in.Byte() % 14, in.Byte() % 16, wilds,
                            in.Byte() & 1, &length);
    logic.SearchSameCardByIndex(counts, in.Byte() % 6, in.Byte() % 17, wilds);
    // The first need varies from 0 to 4; the count of 3 passed below must match the sizes of both
    // needs and ranks.
    const BYTE needs[3] = {static_cast<BYTE>(in.Byte() % 5), 1, 2};
    BYTE ranks[3];
    logic.SearchCardByIndex(counts, in.Byte() % 16, wilds, needs, 3, ranks);

    // Hand utilities on the raw hand.
    std::vector<BYTE> sorted(hand.begin(), hand.end());
    // Sorts a copy, so the removals below still see the hand in its own order.
    logic.SortCardList(sorted.empty() ? nullptr : sorted.data(), handCount, in.Byte() % 4);
    // The removals get the hand itself and may alter it, so they come after the checks that rely
    // on it. handCount stays as it was, and the calls after them get the whole buffer in whatever
    // state it was left.
    logic.RemoveCard(pPlay, playCount, pHand, handCount);
    logic.SafeRemoveCard(pTurn, turnCount, pHand, handCount);
    tagPromCardResult line;
    logic.GetMaxLenSingleLineCard(line, pHand, handCount);
    logic.GetGuidCardType(pHand, handCount);
    tagAnalyseResult groups;
    logic.AnalysebCardData(pHand, handCount, groups);
    return 0;
}
