// The table layer's game messages: the deal, bids, the landlord's cards, the
// wild-card reveal, plays and passes, trustee, times cards and the end.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Actions.h"
#include "Engine/DigitLabel.h"
#include "Engine/Label.h"
#include "Engine/LayoutLoader.h"
#include "Engine/MenuItem.h"
#include "Engine/Sprite.h"
#include "Game/Cards/BackCardLayer.h"
#include "Game/Cards/BigCardSprite.h"
#include "Game/Cards/HandCardLayer.h"
#include "Game/Cards/OutCardLayer.h"
#include "Game/Panels/GameRecordLayer.h"
#include "Game/Sound/TableSound.h"
#include "Game/Table/GameResultScene.h"
#include "Game/Table/GameTableLayer.h"
#include "Game/Table/ITableSceneLink.h"
#include "Game/Table/TableInfo.h"
#include "Game/Table/TablePictures.h"
#include "Global/SoundMgr.h"

namespace {
// Cards being dealt start their flight here, and the wild-card reveal flicks its cards at the same
// point.
constexpr engine::Vec2 kDeckAt{640, 560};
constexpr float kDealTick = 0.01f;
// Indexed by view seat, not chair. The middle entry is not used, because dealOneCard works out a
// separate landing point for each of the player's own cards.
const engine::Vec2 kDealPile[3] = {{175, 560}, {0, 0}, {1105, 560}};
}  // namespace

// ---- the deal ----

void GameTableLayer::onSubSendCard(const CMD_S_SendCard& rec) {
    SoundMgr::getInstance()->doPlayBackgroundMusic(AudioSwitchGameEmotionNormal);
    // Both resets run before the message is unpacked, so the stored cards and labels below belong
    // to the new hand and are not wiped afterwards.
    resetAllData(true);
    resetInterface();
    m_cbPhase = PHASE_DEALING;
    setBaseLabel(rec.lCellScore);
    setMultipleLabel(rec.dwTotalMultiple);
    std::copy(std::begin(rec.cbBackCard), std::end(rec.cbBackCard), m_cbBottomCards);
    // The own chair indexes the message's hands, so a player without a valid chair skips the copy
    // and does not read past the array.
    if (m_nOwnChair < LAND_PLAYER_COUNT)
        std::copy(std::begin(rec.cbHandCard[m_nOwnChair]), std::end(rec.cbHandCard[m_nOwnChair]),
                  m_cbOwnHand);
    // The bottom cards are already stored above, but three zero cards are pushed for now.
    // onSubBrightCardStart pushes the real values once there is a landlord.
    const uint8_t backs[3] = {0, 0, 0};
    m_pBack->pushBackCard(backs, 3, 0, true, false);

    TableSound::effect("GameCard/CardDeliver");
    TableSound::vibrate();
    showPanel("sprDealingBackCard", true);
    m_nDealCounter = 0;
    schedule("dealTick", kDealTick, [this](float) { dealOneCard(); });
}

// Each tick launches one card from the deck towards views 0, 1, 2 in turn. The counts rise when a
// card lands, not when it leaves, so several cards can be in the air at once.
void GameTableLayer::dealOneCard() {
    // A flight lasts at most 0.2 seconds, so the half-second wait lets the last cards land before
    // finishDealing removes the ones still in the air.
    if (m_nDealCounter >= kDealCards) {
        unschedule("dealTick");
        scheduleOnce("dealDone", 0.5f, [this](float) { finishDealing(); });
        return;
    }
    const int k = m_nDealCounter++;
    const int v = k % 3;
    auto card = BigCardSprite::create(0, 0);
    card->setName("DealingSpriteCard");
    card->setScale(0.5f);
    card->setPosition(kDeckAt);
    // Own cards fan out to the right by launch number, in whole-number arithmetic: k = 1 gives 22
    // + 54 = 76 and k = 4 gives 89 + 54 = 143, so neighbours sit 67 apart.
    const engine::Vec2 to =
        v == 1 ? engine::Vec2{static_cast<float>(k * 67 / 3 + 5 + 49), 134} : kDealPile[v];
    // The callback keeps a plain pointer, because the card holds the action and an owning pointer
    // inside it would make the card keep itself alive.
    engine::Node* const raw = card.get();
    card->runAction(engine::act::sequence(
        {engine::act::moveTo(k == 0 ? 0.05f : 0.2f, to), engine::act::call([this, v, raw] {
             raw->removeFromParent();
             if (m_cbShownCounts[v] < LAND_NORMAL_COUNT) ++m_cbShownCounts[v];
             const std::string n = std::to_string(v);
             if (v == 1) {
                 // The hand is redrawn with one more card at each landing, still in the order
                 // received. Sorting waits for finishDealing.
                 m_pHand->pushHandCard(m_cbOwnHand, m_cbShownCounts[1], 0, false, true);
             } else if (engine::Node* pile = node("sprDealingCard" + n)) {
                 // A side pile disappears once its last card has landed.
                 pile->setVisible(m_cbShownCounts[v] < LAND_NORMAL_COUNT);
             }
             // Landings are counted by view but hand counts are kept by chair. A view with no
             // valid chair behind it still animates, yet must not write to the per-chair array.
             const int chair = chairOf(v);
             if (chair < LAND_PLAYER_COUNT) {
                 m_cbHandCounts[chair] = m_cbShownCounts[v];
                 doSetUserSurplusCard(chair);
             }
         })}));
    m_pRoot->addChild(card, 70);
}

// Ends the deal at whatever point it has reached. Both finishDealing and onSubGameEnd call it, so
// it has to cope with cards still in flight as well as with a deal that has already finished.
void GameTableLayer::stopDealing() {
    unschedule("dealTick");
    // The final half-second wait is cancelled too. Otherwise a bid arriving within it would finish
    // the deal, and the timer would then finish it again later, setting the counts back to
    // LAND_NORMAL_COUNT.
    unschedule("dealDone");
    RemoveNamed(m_pRoot, "DealingSpriteCard");
    for (int v = 0; v < 3; ++v)
        if (engine::Node* pile = node("sprDealingCard" + std::to_string(v)))
            pile->setVisible(false);
    showPanel("sprDealingBackCard", false);
}

// Brings the table to the fully dealt state, however many cards have landed. The dealDone timer
// calls it, and so does the first bid or landlord message that finds the phase still
// PHASE_DEALING. The phase is not changed here, so that message may run it a second time; the
// counts and the sorted hand come out the same.
void GameTableLayer::finishDealing() {
    stopDealing();
    for (int c = 0; c < LAND_PLAYER_COUNT; ++c) {
        m_cbHandCounts[c] = LAND_NORMAL_COUNT;
        doSetUserSurplusCard(c);
    }
    m_Logic.SortCardList(m_cbOwnHand, LAND_NORMAL_COUNT, SORT_BY_VALUE);
    drawOwnHand(true);
    refreshRecord();
}

// Redraws the own hand from m_cbOwnHand and the current count, so callers must update both first.
// With bLowered set it also grays the cards under trustee; a caller passing false has to do that
// itself, as finishWildReveal does.
void GameTableLayer::drawOwnHand(const bool bLowered) {
    const uint8_t n = getOwnHandCount();
    // The landlord mark needs the explicit 0xFFFF test: with no landlord yet and no own seat, both
    // chairs could hold that value and would compare equal.
    m_pHand->pushHandCard(m_cbOwnHand, n, m_cbWildCard,
                          m_nLordChair != 0xFFFF && m_nLordChair == m_nOwnChair, false);
    if (!bLowered) return;
    if (m_cbTrusteeMode != TRUST_NONE) m_pHand->grayAllCard();
}

// ---- bids ----

void GameTableLayer::onSubCallLord(const CMD_S_CallLord& rec) {
    // Bidding can start while cards are still flying on this client. The deal is completed at once
    // so the player bids on a full, sorted hand.
    if (m_cbPhase == PHASE_DEALING) finishDealing();
    m_cbPhase = PHASE_CALL_LORD;
    m_wCurrentUser = rec.wNextUser;
    doSetGameTableTip(false, 0);
    hideClocks();
    // A caller of 0xFFFF means the message reports no bid and just names who is to speak. A next
    // user of 0xFFFF, tested further down, means nobody is asked now.
    if (rec.wCallUser != 0xFFFF) {
        // The panel and its timer belong to the player's own decision, so another player's bid
        // leaves them alone.
        if (rec.wCallUser == m_nOwnChair) {
            showPanel("CallLordPanel", false);
            stopTimer("callTimer");
        }
        setMultipleLabel(rec.dwTotalMultiple);
        doSetGameUserTips(true, rec.cbCallLord ? 1100 : 1101, rec.wCallUser, false);
        playVoice(rec.wCallUser, rec.cbCallLord ? "doCallLord" : "doCallLordNo");
    }
    if (rec.wNextUser == 0xFFFF) return;
    // The next bidder's earlier tip is cleared, so an old answer does not stay beside a player who
    // is deciding again.
    doSetGameUserTips(false, 0, rec.wNextUser, false);
    if (rec.wNextUser == m_nOwnChair) {
        showPanel("CallLordPanel", true);
        setSpriteMenuStatus(decisionButton(0), 0);
        setSpriteMenuStatus(decisionButton(1), 0);
        // The timer that answers for the player and the clock shown below get the same 10 seconds,
        // so the two should be changed together.
        startTimer("callTimer", 10, &GameTableLayer::onCallLordTimeOutCallback);
    } else {
        doSetGameTableTip(true, 1201, rec.wNextUser);
    }
    showClock(viewOf(rec.wNextUser), 10);
}

// Follows the same steps as onSubCallLord, but also has to close the calling stage, since the
// first message of this kind is what ends it.
void GameTableLayer::onSubSnagLord(const CMD_S_SnagLord& rec) {
    if (m_cbPhase == PHASE_DEALING) finishDealing();
    // The old phase is read before it is overwritten below. The call panel may still be open here
    // if the player's own answer was not reported by an earlier message.
    if (m_cbPhase == PHASE_CALL_LORD) {
        showPanel("CallLordPanel", false);
        stopTimer("callTimer");
    }
    m_cbPhase = PHASE_ROB_LORD;
    m_wCurrentUser = rec.wNextUser;
    doSetGameTableTip(false, 0);
    hideClocks();
    if (rec.wSnagUser != 0xFFFF) {
        if (rec.wSnagUser == m_nOwnChair) {
            showPanel("RobLordPanel", false);
            stopTimer("robTimer");
        }
        doSetGameUserTips(true, rec.cbSnagLord ? 1102 : 1103, rec.wSnagUser, false);
        // Robbing announces the new multiple with a times-two animation and a vibration, while
        // declining just writes the label.
        if (rec.cbSnagLord) {
            playVoice(rec.wSnagUser, "doSnagLord");
            doPalyTotalMultiAnimation(rec.dwTotalMultiple, 2);
            TableSound::vibrate();
        } else {
            playVoice(rec.wSnagUser, "doSnagLordNo");
            setMultipleLabel(rec.dwTotalMultiple);
        }
    }
    if (rec.wNextUser == 0xFFFF) return;
    doSetGameUserTips(false, 0, rec.wNextUser, false);
    if (rec.wNextUser == m_nOwnChair) {
        showPanel("RobLordPanel", true);
        setSpriteMenuStatus(decisionButton(2), 0);
        setSpriteMenuStatus(decisionButton(3), 0);
        startTimer("robTimer", 10, &GameTableLayer::onSnagLordTimeOutCallback);
    } else {
        doSetGameTableTip(true, 1202, rec.wNextUser);
    }
    showClock(viewOf(rec.wNextUser), 10);
}

// The landlord is settled: the bottom cards turn face up, the identity badges appear, the
// landlord's hand grows by three and the landlord is asked whether to show their cards. It can
// follow the deal, the calls or the robs directly, so it clears up after whichever phase was
// running.
void GameTableLayer::onSubBrightCardStart(const CMD_S_BrightCardStart& rec) {
    if (m_cbPhase == PHASE_DEALING) finishDealing();
    if (m_cbPhase == PHASE_CALL_LORD) {
        showPanel("CallLordPanel", false);
        stopTimer("callTimer");
    }
    if (m_cbPhase == PHASE_ROB_LORD) {
        showPanel("RobLordPanel", false);
        stopTimer("robTimer");
    }
    m_cbPhase = PHASE_BRIGHT_CARD;
    m_wCurrentUser = rec.wLandUser;
    setMultipleLabel(rec.dwTotalMultiple);
    doSetGameTableTip(false, 0);
    // No bidding tip may stay on the table once a landlord is chosen, so the tips of all chairs
    // go, not just the next player's.
    for (int c = 0; c < LAND_PLAYER_COUNT; ++c) doSetGameUserTips(false, 0, c, false);
    hideClocks();
    std::copy(std::begin(rec.cbBackCard), std::end(rec.cbBackCard), m_cbBottomCards);
    m_pBack->pushBackCard(m_cbBottomCards, 3, 0, false, false);
    if (rec.cbBackCardMultiple > 1) doShowBackMultiAnimation(rec.cbBackCardMultiple);
    // Without a valid landlord chair the bottom cards are still shown, but no badge, hand or clock
    // is touched, as all of those are looked up by that chair.
    if (rec.wLandUser >= LAND_PLAYER_COUNT) return;
    m_nLordChair = rec.wLandUser;
    for (int v = 0; v < 3; ++v) {
        if (auto* badge =
                dynamic_cast<engine::Sprite*>(node("sprGameIdentity" + std::to_string(v)))) {
            // The loop runs over views, so each badge compares the chair sitting behind it with
            // the landlord's.
            badge->setPicture(TablePictures::identity(chairOf(v) == m_nLordChair));
            badge->setVisible(true);
        }
    }
    if (m_nLordChair == m_nOwnChair) {
        showPanel("BrightCardPanel", true);
        setSpriteMenuStatus(decisionButton(4), 0);
        setSpriteMenuStatus(decisionButton(5), 0);
        startTimer("brightTimer", 5, &GameTableLayer::onBrightCardTimeOutCallback);
        doSetGameTableTip(true, 1203, m_nOwnChair);
        const uint8_t n = m_cbHandCounts[m_nOwnChair];
        // The three cards are appended only if they fit in LAND_MAX_COUNT. A hand already at that
        // size, for example after a repeated message, is left as it is and does not overflow the
        // array.
        if (n + LAND_BACK_COUNT <= LAND_MAX_COUNT) {
            std::copy(std::begin(m_cbBottomCards), std::end(m_cbBottomCards), m_cbOwnHand + n);
            m_cbHandCounts[m_nOwnChair] = static_cast<uint8_t>(n + LAND_BACK_COUNT);
        }
        // The appended cards lie at the end, so the hand is sorted again before it is drawn.
        m_Logic.SortCardList(m_cbOwnHand, getOwnHandCount(), SORT_BY_VALUE_WILD_FIRST);
        drawOwnHand(true);
        doSetUserSurplusCard(m_nOwnChair);
        refreshRecord();
    } else {
        // For another player's hand just the number of cards is tracked, and it is capped at
        // LAND_MAX_COUNT.
        m_cbHandCounts[m_nLordChair] =
            static_cast<uint8_t>(std::min<int>(LAND_MAX_COUNT, m_cbHandCounts[m_nLordChair] + 3));
        doSetUserSurplusCard(m_nLordChair);
        doSetGameTableTip(true, 1203, m_nLordChair);
    }
    showClock(viewOf(m_nLordChair), 5);
}

// Starts the play. The landlord's answer about showing cards and the wild card arrive together.
// Without a wild card the landlord's turn opens here; with one, the rest of the opening is left to
// finishWildReveal, which runs when the reveal animation is over. bHasHand tells whether the
// message carries the landlord's cards.
void GameTableLayer::onSubLordBrightCard(const CMD_S_LordBrightCard& rec, const bool bHasHand) {
    if (m_cbPhase == PHASE_BRIGHT_CARD) {
        showPanel("BrightCardPanel", false);
        stopTimer("brightTimer");
    }
    m_cbPhase = PHASE_PLAYING;
    m_wCurrentUser = static_cast<uint16_t>(m_nLordChair);
    doSetGameTableTip(false, 0);
    hideClocks();
    // Zero or an invalid card both mean a hand without a wild card.
    const bool bWild = rec.cbLaiZiCard != 0 && CLandLogic::IsValidCard(rec.cbLaiZiCard);
    if (bWild) {
        m_cbWildCard = rec.cbLaiZiCard;
        // The rules object must know the wild card before the next sort or search, because
        // finishWildReveal sorts with it.
        m_Logic.SetLaiZi(m_cbWildCard);
        uint8_t list[NORMAL_CARD_COUNT];
        CClientLogic::RandCardLaiZiList(list, NORMAL_CARD_COUNT);
        // The list is filled for NORMAL_CARD_COUNT cards, but the reveal flicks through just the
        // first 15.
        std::copy(list, list + 15, m_cbRevealList);
        startWildReveal();
    } else {
        // With a wild card, the guide tips wait until finishWildReveal.
        doShowGameGuideTips(true);
        m_pHand->downAllCard();
        m_pHand->normalAllCard();
    }
    if (!rec.cbBrightCard) {
        setMultipleLabel(rec.dwTotalMultiple);
    } else {
        playVoice(m_nLordChair, "doMingpai");
        doSetGameUserTips(true, 1104, m_nLordChair, false);
        doPalyTotalMultiAnimation(rec.dwTotalMultiple, 2);
        if (auto* viewer = dynamic_cast<engine::MenuItem*>(node("menuLordBrightCard"))) {
            viewer->setVisible(true);
            viewer->setEnabled(true);
        }
        if (bHasHand) {
            // The landlord has not played yet, so the shown hand starts at the full
            // LAND_MAX_COUNT. onSubOutCard then takes played cards out of this copy. If the cards
            // were not sent, the count stays as it was.
            std::copy(std::begin(rec.cbHandCard), std::end(rec.cbHandCard), m_cbLordShownCards);
            m_cbLordShownCount = LAND_MAX_COUNT;
        }
    }
    if (rec.cbLaiZiMultiple > 1) doShowBackMultiAnimation(rec.cbLaiZiMultiple);
    // Opening the landlord's panel now would start the turn during the reveal, so finishWildReveal
    // opens it with 32 seconds in place of the 35 used here.
    if (bWild) return;
    if (m_nLordChair == m_nOwnChair) showOperatePanel(true, false, 35);
    showClock(viewOf(m_nLordChair), 35);
}

// ---- the wild-card reveal ----

void GameTableLayer::startWildReveal() {
    // The index walks from 0 to 16. Ticks 0 to 14 show the listed cards, tick 15 shows the real
    // wild card, and the next tick clears it and finishes: 17 ticks of 0.08 seconds, about 1.4
    // seconds.
    m_nRevealIndex = 0;
    schedule("wildReveal", 0.08f, [this](float) {
        // Each tick first removes the card of the tick before, so one card at most is on show. The
        // node and the timer share a name but are separate things.
        RemoveNamed(m_pRoot, "wildReveal");
        if (m_nRevealIndex > 15) {
            unschedule("wildReveal");
            finishWildReveal();
            return;
        }
        const uint8_t card = m_nRevealIndex < 15 ? m_cbRevealList[m_nRevealIndex] : m_cbWildCard;
        ++m_nRevealIndex;
        // The index has already moved on, so it exceeds 15 for the last card alone. That card is
        // created with the wild value as its second argument, the others with 0.
        auto shown = BigCardSprite::create(card, m_nRevealIndex > 15 ? m_cbWildCard : 0);
        shown->setName("wildReveal");
        shown->setScale(0.5f);
        shown->setPosition(kDeckAt);
        m_pRoot->addChild(shown, 70);
    });
}

// Does what had to wait for the wild card: re-sorts the hand, marks the bottom cards, puts up the
// banner and opens the landlord's first turn. It relies on onSubLordBrightCard having set
// m_cbWildCard and the phase.
void GameTableLayer::finishWildReveal() {
    m_Logic.SortCardList(m_cbOwnHand, getOwnHandCount(), SORT_BY_VALUE_WILD_FIRST);
    drawOwnHand(false);
    // drawOwnHand was told not to gray the cards, so a hand under trustee is grayed here.
    if (m_cbTrusteeMode != TRUST_NONE) m_pHand->grayAllCard();
    doShowGameGuideTips(true);
    auto wild = BigCardSprite::create(m_cbWildCard, m_cbWildCard);
    wild->setName("wildFly");
    wild->setScale(0.5f);
    wild->setPosition(kDeckAt);
    // The card waits, grows, then shrinks while it spins towards the top of the table, and removes
    // itself. What stays behind is the banner built below.
    wild->runAction(
        engine::act::sequence({engine::act::delay(0.5f), engine::act::scaleTo(0.2f, 0.7f),
                               engine::act::spawn({engine::act::scaleTo(0.2f, 0.245f),
                                                   engine::act::moveTo(0.2f, {690, 760}),
                                                   engine::act::rotateBy(0.3f, 360)}),
                               engine::act::removeSelf()}));
    m_pRoot->addChild(wild, 70);
    // A banner left from an earlier reveal would otherwise lie under the new one.
    RemoveNamed(m_pRoot, "aSprLaiZiTipBg");
    auto banner = engine::Sprite::create("Game/sprLaiZiTipBg.png");
    banner->setName("aSprLaiZiTipBg");
    banner->setPosition(1180, 720);
    // The rank digits sit side by side in one picture, each 29 wide and starting at rank 1. Rank
    // 5, for example, is cut from x = (5 - 1) * 29 = 116.
    const int value = m_cbWildCard & MASK_VALUE;
    auto rank = engine::Sprite::create(
        "Game/sprLaiZiTipNum.png", engine::Rect(static_cast<float>((value - 1) * 29), 0, 29, 31));
    rank->setName("wildRank");
    rank->setPosition(banner->size().width - 26, banner->size().height / 2);
    banner->addChild(rank);
    banner->setOpacity(0);
    banner->runAction(engine::act::fadeIn(0.3f));
    m_pRoot->addChild(banner, 8);
    // The bottom cards were first pushed with no wild card. They are pushed again so the row is
    // drawn with the wild value known.
    m_pBack->pushBackCard(m_cbBottomCards, 3, m_cbWildCard, false, true);
    if (m_nLordChair == m_nOwnChair) showOperatePanel(true, false, 32);
    showClock(viewOf(m_nLordChair), 32);
}

// ---- plays and passes ----

void GameTableLayer::showOperatePanel(const bool bLead, const bool bPassEnabled,
                                      const int nSeconds) {
    // Opens the own turn. A leading player has nothing to pass on, so the pass button gets status
    // 0 only when passing is allowed and the player is not leading, and status 2 otherwise. The
    // play timer starts with the seconds given by the caller, who shows the matching clock.
    showPanel("OperateCardPanel", true);
    setSpriteMenuStatus(decisionButton(6), bPassEnabled && !bLead ? 0 : 2);
    setSpriteMenuStatus(decisionButton(7), 0);
    setSpriteMenuStatus(decisionButton(8), 0);
    setSpriteMenuStatus(decisionButton(9), 2);
    doUserChooseCard();
    startTimer("playTimer", nSeconds, &GameTableLayer::onOperateCardTimeOutCallback);
}

// Asks the rules whether the own hand can beat the cards on the table, and sets the look of the
// hand to match. The combination found is dropped; just the yes or no counts. The turn fields must
// already describe the play to beat.
void GameTableLayer::searchAgainstTurn() {
    tagOutCardResult found{};
    const bool bCan = m_Logic.SearchOutCard(m_cbOwnHand, getOwnHandCount(), m_cbTurnCards,
                                            m_cbTurnCount, m_cbTurnType, &found);
    // An empty table cannot be unbeatable, so the notice also needs at least one card in the
    // current turn.
    if (!bCan && m_cbTurnCount > 0) {
        showPanel("sprNoLargerCard", true);
        m_pHand->grayAllCard();
    } else if (m_cbTrusteeMode != TRUST_NONE) {
        m_pHand->grayAllCard();
    } else {
        m_pHand->normalAllCard();
    }
}

void GameTableLayer::playVoice(const int nChair, const std::string& name) {
    TableSound::voice(name, genderOfChair(nChair));
}

namespace {

// Builds picture paths with both ends included: Ani-Line from 2 to 10 gives nine paths,
// Game/Ani-Line/2.png up to Game/Ani-Line/10.png. If from is above to, the list is empty.
std::vector<std::string> Frames(const char* folder, const int from, const int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(std::string("Game/") + folder + "/" + std::to_string(i) + ".png");
    return out;
}

}  // namespace

// Chooses the table animation for a play; types with no branch here show nothing. The range tests
// depend on the numeric order of the type constants, so a new type inserted among them could land
// in the wrong branch. The rocket is tested before the bomb range.
void GameTableLayer::playCardEffect(const uint8_t cbType, const int nChair) {
    // Each effect hangs its sprites on one named holder, so removing that node takes the whole
    // effect away, whether it has ended or is being replaced.
    const auto start = [this](const char* name) {
        // A new run of an effect replaces the one still running.
        RemoveNamed(m_pRoot, name);
        auto holder = engine::Node::create();
        holder->setName(name);
        m_pRoot->addChild(holder, 65);
        return holder;
    };
    if (cbType == TYPE_SINGLE_LINE || cbType == TYPE_DOUBLE_LINE) {
        const bool line = cbType == TYPE_SINGLE_LINE;
        TableSound::effect(line ? "GameCard/effectShunzi" : "GameCard/effectLiandui");
        auto holder = start("effectLine");
        auto ribbon =
            engine::Sprite::create(line ? "Game/Ani-Line/1.png" : "Game/Ani-Double/1.png");
        ribbon->setPosition(640, 550);
        ribbon->runAction(engine::act::sequence(
            {engine::act::animate(line ? Frames("Ani-Line", 2, 10) : Frames("Ani-Double", 2, 9),
                                  0.15f),
             engine::act::fadeOut(0.5f),
             engine::act::call([holder] { holder->removeFromParent(); })}));
        holder->addChild(ribbon);
    } else if (cbType >= TYPE_THREE_LINE && cbType <= TYPE_THREE_LINE_TAKE_TWO) {
        TableSound::effect("GameCard/effectPlane");
        auto holder = start("effectPlane");
        const float xs[3] = {0, 207, -247};
        for (int i = 0; i < 3; ++i) {
            auto piece = engine::Sprite::create(i == 0   ? "Game/Ani-Plane/1.png"
                                                : i == 1 ? "Game/Ani-Plane/2.png"
                                                         : "Game/Ani-Plane/4.png");
            piece->setPosition(xs[i], 530);
            if (i == 1) piece->runAction(engine::act::animate(Frames("Ani-Plane", 2, 3), 0.1f, 0));
            if (i == 2) piece->runAction(engine::act::animate(Frames("Ani-Plane", 4, 6), 0.1f, 0));
            // All the pieces move by the same distance, so the plane keeps its shape. The holder
            // is removed after the same two seconds the flight takes.
            piece->runAction(engine::act::moveBy(2, {1280, 0}));
            holder->addChild(piece);
        }
        holder->runAction(
            engine::act::sequence({engine::act::delay(2), engine::act::removeSelf()}));
    } else if (cbType == TYPE_ROCKET) {
        TableSound::effect("GameCard/effectRocket");
        auto holder = start("effectRocket");
        auto rocket = engine::Sprite::create("Game/Ani-Rocket/1.png");
        rocket->setPosition(640, 400);
        auto flame = engine::Sprite::create("Game/Ani-Rocket/3.png");
        // This position is relative to the rocket, which carries the flame along as its child.
        flame->setPosition(45, -60);
        flame->runAction(engine::act::animate(Frames("Ani-Rocket", 3, 6), 0.15f, 0));
        rocket->addChild(flame);
        rocket->runAction(engine::act::moveTo(2, {640, 1000}));
        holder->addChild(rocket);
        holder->runAction(
            engine::act::sequence({engine::act::delay(2), engine::act::removeSelf()}));
        tenseMusic();
    } else if (cbType >= TYPE_SOFT_BOMB && cbType <= TYPE_WILD_BOMB) {
        TableSound::effect("GameCard/effectBomb");
        auto holder = start("effectBomb");
        // From beside the bomber's pile to the seat whose cards were beaten, or the middle.
        const auto seatPoint = [this](const int chair) -> engine::Vec2 {
            const int v = viewOf(chair);
            if (v == 0) return {175 + 50, 560 - 30};
            if (v == 2) return {1105 - 50, 560 - 30};
            return {640, 330};
        };
        const engine::Vec2 from = seatPoint(nChair);
        // m_nLastOutUser still names the previous player here, because onSubOutCard updates it
        // after calling this. With no previous play, or when the bomber made it, nobody was beaten
        // and the bomb goes to the middle.
        const bool middle = m_nLastOutUser == 0xFFFF || m_nLastOutUser == nChair;
        const engine::Vec2 to = middle ? engine::Vec2{640, 400} : seatPoint(m_nLastOutUser);
        auto bomb = engine::Sprite::create("Game/Ani-Bomb/1.png");
        bomb->setPosition(from);
        constexpr int kFuse = 1;
        // The burning fuse runs beside the flight and is tagged so that it can be stopped alone on
        // arrival. Stopping every action would also end the sequence that still has to play the
        // explosion.
        bomb->runAction(engine::act::animate(Frames("Ani-Bomb", 1, 2), 0.15f, 0), kFuse);
        std::vector<std::string> boom = Frames("Ani-Bomb", 3, 14);
        // The explosion plays frames 3 to 14 and then 15, 16, 17, 16, 15, so its last part swells
        // and falls back.
        for (const int f : {15, 16, 17, 16, 15})
            boom.push_back("Game/Ani-Bomb/" + std::to_string(f) + ".png");
        engine::Node* const raw = bomb.get();
        bomb->runAction(
            engine::act::sequence({engine::act::moveTo(0.5f, to),
                                   engine::act::call([raw] { raw->stopActionByTag(kFuse); }),
                                   engine::act::animate(boom, 0.1f),
                                   engine::act::call([holder] { holder->removeFromParent(); })}));
        holder->addChild(bomb);
        tenseMusic();
    }
}

// Rockets and bombs both switch to the tense music, and a timer brings the normal track back after
// 14 seconds.
void GameTableLayer::tenseMusic() {
    SoundMgr::getInstance()->doPlayBackgroundMusic(AudioSwitchGameEmotionTense);
    scheduleOnce("musicBack", 14, [](float) {
        SoundMgr::getInstance()->doPlayBackgroundMusic(AudioSwitchGameEmotionNormal);
    });
}

void GameTableLayer::playSpringEffect() {
    TableSound::effect("GameCard/effectSpring");
    RemoveNamed(m_pRoot, "effectSpring");
    std::string error;
    engine::NodePtr effect = engine::LayoutLoader::loadOrEmpty(kSpringLayout, {}, &error);
    // The loader reports failure through the text, not by a null node, so a layout that did not
    // load ends the effect here. The sound has already been played.
    if (!error.empty()) return;
    effect->setName("effectSpring");
    engine::Node* const spring = effect->findDeep("bgSpring");
    if (spring != nullptr) {
        // It grows in; the flowers turn and breathe, the stars twinkle, each a little apart.
        spring->setScale(0.1f);
        spring->runAction(engine::act::easeExpOut(engine::act::scaleTo(0.4f, 1)));
        for (int i = 1; i <= 10; ++i)
            if (engine::Node* flower = spring->childByName("flower_" + std::to_string(i))) {
                // The size set in the layout is read first, so each flower swells to 1.25 times
                // its own scale and returns to it. The growing time also differs per flower, from
                // 0.33 seconds for the first to 0.6 for the tenth.
                const float base = flower->scaleX();
                flower->runAction(engine::act::forever(engine::act::rotateBy(1.5f, 360)));
                flower->runAction(engine::act::forever(engine::act::sequence(
                    {engine::act::scaleTo(0.3f + 0.03f * static_cast<float>(i), base * 1.25f),
                     engine::act::scaleTo(0.3f, base)})));
            }
        // Stars have no fixed number: the loop ends at the first missing name. They must be
        // numbered from 1 without gaps, or the later ones stay still.
        for (int i = 1;; ++i) {
            engine::Node* const star = spring->childByName("star_" + std::to_string(i));
            if (star == nullptr) break;
            // Even stars start visible and fade out first, odd ones start hidden and fade in
            // first, so neighbours twinkle in opposition. The starting opacity must match the
            // first fade.
            star->setOpacity(static_cast<uint8_t>(i % 2 == 0 ? 255 : 0));
            const float beat = 0.2f + 0.04f * static_cast<float>(i);
            star->runAction(engine::act::forever(
                i % 2 == 0
                    ? engine::act::sequence({engine::act::fadeOut(beat), engine::act::fadeIn(beat)})
                    : engine::act::sequence(
                          {engine::act::fadeIn(beat), engine::act::fadeOut(beat)})));
        }
    }
    // The turning and twinkling repeat without end, so removing the whole effect after three
    // seconds is what finishes them.
    effect->runAction(engine::act::sequence({engine::act::delay(3), engine::act::removeSelf()}));
    m_pRoot->addChild(effect, 66);
}

// Applies one play: it records the cards to beat, updates the hands, sounds and pile, then hands
// the turn on. The order matters, since the effect needs the previous player and the search for an
// answer needs the new turn and the own hand as they now stand.
void GameTableLayer::onSubOutCard(const CMD_S_OutCard& rec) {
    const int chair = rec.wOutCardUser;
    const int v = viewOf(chair);
    m_wCurrentUser = rec.wNextUser;
    hideClocks();
    m_cbTurnType = rec.cbCardType;
    // The count comes from the message, so it is capped to the size of the local arrays before it
    // drives any copy.
    m_cbTurnCount = std::min<uint8_t>(rec.cbCardCount, LAND_MAX_COUNT);
    // A hint worked out against the previous play no longer fits the new one.
    m_LastHint = tagOutCardResult{};
    std::fill(std::begin(m_cbTurnCards), std::end(m_cbTurnCards), 0);
    std::copy(rec.cbCardData, rec.cbCardData + m_cbTurnCount, m_cbTurnCards);
    uint8_t original[LAND_MAX_COUNT] = {};
    for (int i = 0; i < m_cbTurnCount; ++i) {
        const uint8_t c = m_cbTurnCards[i];
        // A wild card played as another rank carries the substitute flag and the borrowed value,
        // which the hand does not contain. The colour is kept and the wild card's own rank put
        // back: a wild 5 played as a 9 becomes a 5 again, so RemoveCard can find it.
        original[i] = (c & MASK_SUBSTITUTE) != 0 && m_cbWildCard != 0
                          ? static_cast<uint8_t>((c & MASK_COLOR) | (m_cbWildCard & MASK_VALUE))
                          : c;
    }
    // If the landlord's cards are known from showing them, the played ones are taken out of that
    // copy too, and an open viewer is redrawn.
    if (m_cbLordShownCount > 0 && chair == m_nLordChair) {
        const uint8_t removed =
            m_Logic.RemoveCard(original, m_cbTurnCount, m_cbLordShownCards, m_cbLordShownCount);
        m_cbLordShownCount =
            static_cast<uint8_t>(m_cbLordShownCount - std::min(removed, m_cbLordShownCount));
        if (isPanelVisible("LordHandCardPanel")) drawLordViewer();
    }
    // Types from TYPE_SOFT_BOMB up get their multiple through the doubling animation in the switch
    // below, so the label is not written directly for them.
    if (m_cbTurnType < TYPE_SOFT_BOMB) setMultipleLabel(rec.dwTotalMultiple);
    const uint8_t gender = genderOfChair(chair);
    switch (m_cbTurnType) {
        case TYPE_SINGLE:
        case TYPE_PAIR:
            // The clip name is the type number, an underscore and the logic value of the first
            // card, so the voice names the rank played.
            TableSound::voice(std::to_string(m_cbTurnType) + "_" +
                                  std::to_string(CLandLogic::GetCardLogicValue(original[0])),
                              gender);
            break;
        case TYPE_THREE:
            TableSound::voice("3Z", gender);
            break;
        case TYPE_THREE_TAKE_ONE:
            TableSound::voice("3D1", gender);
            break;
        case TYPE_THREE_TAKE_TWO:
            TableSound::voice("3D2", gender);
            break;
        case TYPE_FOUR_TAKE_SINGLES:
        case TYPE_FOUR_TAKE_PAIRS:
            TableSound::voice("4D2", gender);
            break;
        case TYPE_SINGLE_LINE:
            TableSound::voice("typeShunzi", gender);
            break;
        case TYPE_DOUBLE_LINE:
            TableSound::voice("typeLiandui", gender);
            break;
        case TYPE_THREE_LINE:
        case TYPE_THREE_LINE_TAKE_ONE:
        case TYPE_THREE_LINE_TAKE_TWO:
            TableSound::voice("typePlane", gender);
            break;
        case TYPE_SOFT_BOMB:
        case TYPE_HARD_BOMB:
        case TYPE_WILD_BOMB:
            TableSound::voice("typeBomb", gender);
            doPalyTotalMultiAnimation(rec.dwTotalMultiple, 2);
            TableSound::vibrate();
            break;
        case TYPE_ROCKET:
            TableSound::voice("typeRocket", gender);
            doPalyTotalMultiAnimation(rec.dwTotalMultiple, 2);
            TableSound::vibrate();
            break;
        default:
            break;
    }
    // This must run before m_nLastOutUser is updated, since the bomb flies to the seat that
    // variable still names.
    playCardEffect(m_cbTurnType, chair);
    if (v >= 0) {
        m_pOut[static_cast<size_t>(v)]->pushOutCard(m_cbTurnCards, m_cbTurnCount, m_cbWildCard,
                                                    chair == m_nLordChair, m_cbTurnType);
    }
    if (chair == m_nOwnChair && m_nOwnChair < LAND_PLAYER_COUNT) {
        m_cbPhase = PHASE_PLAYED;
        showPanel("BrightCardPanel", false);
        showPanel("OperateCardPanel", false);
        stopTimer("playTimer");
        const uint8_t n = getOwnHandCount();
        // The restored cards are used, not the ones shown on the table. The hand array is
        // shortened in place, so the count is lowered before the redraw.
        const uint8_t removed = m_Logic.RemoveCard(original, m_cbTurnCount, m_cbOwnHand, n);
        m_cbHandCounts[m_nOwnChair] = static_cast<uint8_t>(n - std::min(removed, n));
        drawOwnHand(true);
        // drawOwnHand has already grayed the hand if trustee is on; without trustee the cards
        // return to their normal look.
        if (m_cbTrusteeMode == TRUST_NONE) m_pHand->normalAllCard();
    } else if (chair < LAND_PLAYER_COUNT) {
        // Other hands are known by size alone. Subtracting no more than is left keeps the unsigned
        // count from wrapping: 2 cards left and 3 played gives 0.
        m_cbHandCounts[chair] = static_cast<uint8_t>(
            m_cbHandCounts[chair] - std::min(m_cbTurnCount, m_cbHandCounts[chair]));
    }
    if (chair < LAND_PLAYER_COUNT) doSetUserSurplusCard(chair);
    // Hidden before the next turn is prepared, because searchAgainstTurn below may need to show it
    // again.
    showPanel("sprNoLargerCard", false);
    m_nLastOutUser = chair;

    if (rec.wNextUser < LAND_PLAYER_COUNT) {
        doSetGameUserTips(false, 0, rec.wNextUser, false);
        const int nv = viewOf(rec.wNextUser);
        // The next player's old cards are cleared, as that place is about to show a new play or a
        // pass.
        if (nv >= 0) m_pOut[static_cast<size_t>(nv)]->resetInterface();
        if (rec.wNextUser == m_nOwnChair) {
            // Someone has just played, so the next player is never leading here and may pass.
            showOperatePanel(false, true, rec.cbTimeLeft);
            searchAgainstTurn();
        }
        showClock(nv, rec.cbTimeLeft);
    }
    uint8_t index[LAND_RANK_COUNT] = {};
    // The cards as shown on the table are sorted into ranks and added to the running totals behind
    // the card counter.
    m_Logic.SwitchCardToIndex(m_cbTurnCards, m_cbTurnCount, index, false);
    for (int i = 0; i < LAND_RANK_COUNT; ++i)
        m_cbPlayedCounts[i] = static_cast<uint8_t>(std::min(54, m_cbPlayedCounts[i] + index[i]));
    refreshRecord();
}

// Handles a pass and moves the turn on. The cards to beat stay as they are unless the message
// starts a new turn, in which case the next player leads freely.
void GameTableLayer::onSubPassCard(const CMD_S_PassCard& rec) {
    m_LastHint = tagOutCardResult{};
    hideClocks();
    m_wCurrentUser = rec.wNextUser;
    const int chair = rec.wPassUser;
    // Gender 1 has three pass clips and one is picked at random: lrand48() % 3 gives 0 to 2, so
    // the names end in 1 to 3. Other voices have a single clip.
    if (genderOfChair(chair) == 1)
        TableSound::voice("doCardPass" + std::to_string(1 + lrand48() % 3), 1);
    else
        TableSound::voice("doCardPass", 0);
    if (chair == m_nOwnChair && m_nOwnChair < LAND_PLAYER_COUNT) {
        m_cbPhase = PHASE_PLAYED;
        showPanel("OperateCardPanel", false);
        stopTimer("playTimer");
        doSetGameUserTips(true, 1106, chair, false);
        showHandAfterAction();
    } else {
        doSetGameUserTips(true, 1106, chair, false);
    }
    if (rec.cbNewTurn) {
        // With a count of zero there is nothing to beat. The old cards go as well, so nothing can
        // later be compared with them.
        m_cbTurnType = m_cbTurnCount = 0;
        std::fill(std::begin(m_cbTurnCards), std::end(m_cbTurnCards), 0);
    }
    if (rec.wNextUser >= LAND_PLAYER_COUNT) return;
    doSetGameUserTips(false, 0, rec.wNextUser, false);
    const int nv = viewOf(rec.wNextUser);
    if (nv >= 0) m_pOut[static_cast<size_t>(nv)]->resetInterface();
    if (rec.wNextUser == m_nOwnChair) {
        showOperatePanel(rec.cbNewTurn != 0, rec.cbNewTurn == 0, rec.cbTimeLeft);
        // When leading, there is nothing to search against, so the hand just returns to its normal
        // look unless trustee keeps it gray.
        if (rec.cbNewTurn == 0)
            searchAgainstTurn();
        else if (m_cbTrusteeMode == TRUST_NONE)
            m_pHand->normalAllCard();
    }
    showClock(nv, rec.cbTimeLeft);
}

// Lowers any raised cards after the player has acted, and keeps the hand gray while trustee is on.
void GameTableLayer::showHandAfterAction() {
    m_pHand->downAllCard();
    if (m_cbTrusteeMode != TRUST_NONE)
        m_pHand->grayAllCard();
    else
        m_pHand->normalAllCard();
}

// ---- trustee, times card, arena score, card counts ----

void GameTableLayer::onSubUserTrust(const CMD_S_UserTrustee& rec) {
    // Trustee changes the controls and hand on this screen, so a message about another chair is
    // ignored. Values other than TRUST_NONE and TRUST_SERVER change nothing either.
    if (rec.wChairID != m_nOwnChair) return;
    auto* stop = dynamic_cast<engine::MenuItem*>(node("menuGameStopTrust"));
    auto* icon = dynamic_cast<engine::MenuItem*>(node("menuGameTopIcon1"));
    if (rec.cbTrustee == TRUST_NONE) {
        m_cbTrusteeMode = TRUST_NONE;
        if (stop != nullptr) stop->setVisible(false);
        if (icon != nullptr) icon->setEnabled(true);
        m_pHand->downAllCard();
        m_pHand->normalAllCard();
    } else if (rec.cbTrustee == TRUST_SERVER) {
        m_cbTrusteeMode = TRUST_SERVER;
        if (stop != nullptr) {
            stop->setVisible(true);
            stop->setEnabled(true);
        }
        if (icon != nullptr) icon->setEnabled(false);
        showPanel("BrightCardPanel", false);
        if (engine::Node* clock = node("sprGameUserClock1")) clock->setVisible(false);
        // The play timer is stopped so that its timeout callback does not act for the player while
        // trustee is on.
        stopTimer("playTimer");
        m_pHand->downAllCard();
        m_pHand->grayAllCard();
    }
}

void GameTableLayer::onSubUseTimesCard(const CMD_S_TimesCard& rec) {
    if (rec.wChairID != m_nOwnChair) return;
    m_nTimesCard = rec.cbTimes;
    // The success text appears for factors 2, 4 and 8 alone, while the sound, picture and multiple
    // animation below run for whatever factor arrives.
    if (rec.cbTimes == 2 || rec.cbTimes == 4 || rec.cbTimes == 8)
        showAlert("使用" + std::to_string(rec.cbTimes) + "倍翻倍卡成功", {640, 20}, 3);
    TableSound::effect("System/prop/DoubleCard");
    auto x = engine::Sprite::create("Game/sprGameRedoubleX" + std::to_string(rec.cbTimes) + ".png");
    x->setName("timesCardShown");
    x->setPosition(640, 450);
    x->runAction(engine::act::sequence({engine::act::delay(1), engine::act::removeSelf()}));
    m_pRoot->addChild(x, 60);
    doPalyTotalMultiAnimation(rec.dwTotalMultiple, rec.cbTimes);
}

// Adds a score change to the running match score and lets the label catch up. The total is stored
// at once, even if the score board is absent, so the animation is purely for show.
void GameTableLayer::onSubAddMatchScore(const CMD_S_AddMatchScore& rec) {
    engine::Node* const board = childByName("aArenaScoreBg");
    auto* label = board != nullptr
                      ? dynamic_cast<engine::Label*>(board->childByName("aTxtArenaScore"))
                      : nullptr;
    const int gain = std::clamp(rec.lAddScore, -1000000, 1000000);
    const int from = m_nMatchScore;
    m_nMatchScore += gain;
    if (label == nullptr) return;
    // A count still running from an earlier gain is stopped and its enlargement undone, or two
    // counts would write to the same label.
    label->unschedule("countUp");
    label->stopAllActions();
    label->setScale(1);
    // There is no counting down: a loss or a zero change shows the new total straight away.
    if (gain <= 0) {
        label->setText(std::to_string(m_nMatchScore));
        return;
    }
    label->setText(std::to_string(from));
    const int target = m_nMatchScore;
    label->schedule(
        "countUp", 0.1f,
        [label, target](float) {
            // The number is read back from the label itself, so its text must stay a bare integer.
            // From 100 with a gain of 5 it shows 101 to 105, one step each 0.1 seconds, then
            // swells once.
            const int now = std::atoi(label->text().c_str()) + 1;
            label->setText(std::to_string(now));
            if (now < target) return;
            label->unschedule("countUp");
            label->runAction(engine::act::sequence(
                {engine::act::scaleTo(0.3f, 2), engine::act::scaleTo(0.2f, 1)}));
        },
        gain);
}

void GameTableLayer::onSubOutCardInfo(const CMD_S_OutCardsInfo& rec) {
    // The message carries full totals, so they replace the counts that onSubOutCard has been
    // adding up. Each is capped at 8.
    for (int i = 0; i < LAND_RANK_COUNT; ++i)
        m_cbPlayedCounts[i] = std::min<uint8_t>(rec.cbOutCardCount[i], 8);
    // The counter's counts view opens with each update once it is unlocked.
    if (GameRecordLayer* record = recordLayer(); record != nullptr && record->isUnlocked())
        record->doShowGameRecordDetail(true, GameRecordLayer::MODE_COUNTS);
    refreshRecord();
}

// ---- the end ----

void GameTableLayer::onSubGameEnd(const CMD_S_GameEnd& rec) {
    // Stops everything that could still act on the hand, keeps a copy of the result and schedules
    // the closing steps: the remaining cards after one second and the result panel after two.
    m_cbPhase = PHASE_ENDED;
    // The multiple arrives signed but the label takes an unsigned number, so a negative value
    // becomes 0 and does not turn into a huge one.
    if (m_nOwnChair < LAND_PLAYER_COUNT)
        setMultipleLabel(static_cast<uint32_t>(std::max(0, rec.lTotalMultiple[m_nOwnChair])));
    if (m_cbTrusteeMode != TRUST_NONE) endTrustee();
    stopDealing();
    stopDecisionTimers();
    // If the reveal kept running, finishWildReveal would open the operate panel and a clock on a
    // hand that is over.
    unschedule("wildReveal");
    for (const char* panel :
         {"CallLordPanel", "RobLordPanel", "BrightCardPanel", "OperateCardPanel"})
        showPanel(panel, false);
    hideClocks();
    if (GameRecordLayer* record = recordLayer()) record->closeForHand();
    // The delayed steps run after this message handler has returned, so they read from this member
    // copy and not from the message.
    m_EndRecord = tagGameResult{};
    for (int c = 0; c < LAND_PLAYER_COUNT; ++c) {
        const int v = viewOf(c);
        // Avatars and user ids are kept by view, while the record is kept by chair. A chair with
        // no view gets neither, and a user who cannot be found leaves the name empty.
        if (v >= 0) {
            m_EndRecord.strAvatar[c] = m_strAvatar[v];
            const tagRoomUserInfo* user = m_pScene != nullptr && m_nUserID[v] != 0
                                              ? m_pScene->findUser(m_nUserID[v])
                                              : nullptr;
            if (user != nullptr)
                std::snprintf(m_EndRecord.szNickName[c], sizeof m_EndRecord.szNickName[c], "%s",
                              user->szName);
        }
        // The cap matters to showRemainingCards, which copies this many cards into an array of
        // LAND_MAX_COUNT.
        m_EndRecord.cbCardCount[c] = std::min<uint8_t>(rec.cbCardCount[c], LAND_MAX_COUNT);
        m_EndRecord.cbResultFlag[c] = rec.cbResultFlag[c];
        m_EndRecord.lGameScore[c] = rec.lGameScore[c];
        m_EndRecord.lRawScore[c] = rec.lRawScore[c];
        m_EndRecord.lTotalMultiple[c] = rec.lTotalMultiple[c];
        m_EndRecord.lReserved[c] = rec.lReserved[c];
    }
    std::copy(std::begin(rec.cbCardData), std::end(rec.cbCardData), m_EndRecord.cbCardData);
    // The result of the player's own chair, not chair 0, says whether the result screen waits.
    m_bResultPending = m_nOwnChair < LAND_PLAYER_COUNT && rec.cbResultFlag[m_nOwnChair] == 0;
    removeChildByTag(kTagUserInfo);
    if (parent() != nullptr) parent()->removeChildByTag(2001);
    bool bSpring = false;
    // The flag may be set on any chair's result, so all of them are checked before the effect is
    // played once.
    for (const uint8_t flag : rec.cbResultFlag) bSpring |= (flag & GAME_RESULT_SPRING) != 0;
    if (bSpring) playSpringEffect();
    scheduleOnce("endCards", 1, [this](float) { showRemainingCards(); });
    scheduleOnce("endPanel", 2, [this](float) { showEndPanel(); });
}

// Replaces the piles on the table with the cards each player still holds, taken from the record
// saved at the end of the hand.
void GameTableLayer::showRemainingCards() {
    for (OutCardLayer* out : m_pOut) out->resetInterface();
    for (int c = 0; c < LAND_PLAYER_COUNT; ++c) doSetGameUserTips(false, 0, c, false);
    // The hands lie one after another in a single array, in chair order. With counts 0, 5 and 7,
    // chair 1 owns bytes 0 to 4 and chair 2 bytes 5 to 11, so the position must advance even for a
    // chair that has no view.
    size_t pos = 0;
    for (int c = 0; c < LAND_PLAYER_COUNT; ++c) {
        const uint8_t n = m_EndRecord.cbCardCount[c];
        // Counts that add up to more than the array holds end the loop before anything is read
        // beyond it.
        if (pos + n > sizeof m_EndRecord.cbCardData) break;
        uint8_t cards[LAND_MAX_COUNT];
        // Sorting works in place, so it is done on a copy and the record keeps its order for the
        // result panel.
        std::copy(m_EndRecord.cbCardData + pos, m_EndRecord.cbCardData + pos + n, cards);
        pos += n;
        m_Logic.SortCardList(cards, n, SORT_BY_VALUE_WILD_FIRST);
        const int v = viewOf(c);
        if (v >= 0 && n > 0)
            m_pOut[static_cast<size_t>(v)]->pushOutCard(cards, n, m_cbWildCard, c == m_nLordChair,
                                                        0);
    }
}

// The stand-up message goes out first, whether or not the result layer can be created. An older
// result layer is removed so that the tag stays unique.
void GameTableLayer::showEndPanel() {
    if (m_pScene != nullptr) m_pScene->sendStandupMsg();
    removeChildByTag(kTagResultLayer);
    auto result = GameResultScene::createLayer(this);
    if (result == nullptr) return;
    // The layer gets its data before it is added and animated, so it does not start out empty.
    result->setGameEndData(m_nOwnChair, m_nLordChair, m_EndRecord);
    result->setSelfDropInfoCount(m_nColourEggs, m_nVouchers);
    addChild(result, 100, kTagResultLayer);
    result->doShowGameResultLayerAction();
}
