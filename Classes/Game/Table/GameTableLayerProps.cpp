// The table layer's props and offers: times cards, the landlord's hand
// viewer, user information and gifts, prop results, relief, the play guide
// and the choices of the end-of-hand panel.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "Engine/Actions.h"
#include "Engine/ClipNode.h"
#include "Engine/ColorLayer.h"
#include "Engine/Label.h"
#include "Engine/MenuItem.h"
#include "Engine/Sprite.h"
#include "Game/Cards/BigCardSprite.h"
#include "Game/Cards/HandCardLayer.h"
#include "Game/Panels/GameChatLayer.h"
#include "Game/Panels/GameRecordLayer.h"
#include "Game/Sound/TableSound.h"
#include "Game/Table/GameTableLayer.h"
#include "Game/Table/ITableSceneLink.h"
#include "Game/Table/TableInfo.h"
#include "Global/AppGlobals.h"
#include "Global/QuestionScene.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"

// ---- times card ----

void GameTableLayer::onMenuGameRedouble() {
    TableSound::effect("System/ButtonClick");
    // The guide tip is taken down first, so it does not stay on screen beside the times card
    // panel.
    doShowGameGuideTips(false);
    // This just asks for the card counts. The panel is opened by onRefreshTimesCardCount, which
    // receives them.
    if (m_pScene != nullptr) m_pScene->sendGetTimeCardCountMsg();
}

void GameTableLayer::onRefreshTimesCardCount(const bool bOk, const int counts[3],
                                             const std::string& message) {
    // A failure without a message is passed over silently, and the panel stays closed.
    if (!bOk) {
        if (!message.empty()) showAlert(message, {640, 550}, 3);
        return;
    }
    // With no card of any kind and either configuration bit set, the player is taken straight to
    // an offer to buy. Without those bits the panel opens and shows zeros.
    if (counts[0] + counts[1] + counts[2] < 1 && (g_nAppConfig & (0x08 | 0x40)) != 0) {
        if (m_pScene != nullptr)
            m_pScene->doBuyPropByMoneyEvent("GameBuy", "GameBuy-TimeCardBag2", 1, true);
        return;
    }
    if (childByTag(kTagRedoubleCover) == nullptr)
        addChild(engine::ColorLayer::create({0, 0, 0}, 100), 49, kTagRedoubleCover);
    showPanel("GameRedoublePanel", true);
    for (int i = 0; i < 3; ++i) {
        // Node names count from 1 while the array counts from 0, so counts[0] goes to
        // ttfGameRedoubleCount1.
        if (auto* l =
                dynamic_cast<engine::Label*>(node("ttfGameRedoubleCount" + std::to_string(i + 1))))
            l->setText(std::to_string(counts[i]));
        if (engine::Node* b = node("menuGameUseRedouble" + std::to_string(i + 1)))
            b->setName("menuGameUseRedouble" + std::to_string(i + 1));
    }
}

void GameTableLayer::onMenuGameUseRedouble(const int nTag) {
    // A tag outside 1 to 3 simply closes the panel; the check also guards the kBuy index below.
    if (nTag < 1 || nTag > 3) {
        showPanel("GameRedoublePanel", false);
        removeChildByTag(kTagRedoubleCover);
        return;
    }
    auto* count = dynamic_cast<engine::Label*>(node("ttfGameRedoubleCount" + std::to_string(nTag)));
    // The number owned is read back from the label that onRefreshTimesCardCount filled, so that
    // label must hold a plain number. A missing label counts as none owned.
    const int have = count != nullptr ? std::atoi(count->text().c_str()) : 0;
    static const char* const kBuy[] = {"GameBuy-TimeCard2", "GameBuy-TimeCard4",
                                       "GameBuy-TimeCard8"};
    if (have < 1) {
        if (m_pScene != nullptr)
            m_pScene->doBuyPropByMoneyEvent("GameBuy", kBuy[nTag - 1], 1, true);
    } else if (m_cbPhase >= PHASE_DEALING && m_cbPhase <= PHASE_PLAYING) {
        // A value of 2 or more in m_nTimesCard means a multiplier is already in force, and a
        // second card in the same hand is refused with a notice.
        if (m_nTimesCard < 2) {
            // Tags 1 to 3 become prop ids 295 to 297, the range that onSubUserUsePropResult
            // recognises: tag 2 sends 296, the fourfold card.
            if (m_pScene != nullptr)
                m_pScene->sendUseTimesCardMsg(294 + static_cast<uint32_t>(nTag));
        } else {
            showAlert("您已经使用过翻倍卡，一局之内不能重复使用", {640, 20}, 3);
        }
    } else {
        showAlert("不在翻倍卡使用时间内，使用无效", {640, 20}, 3);
    }
    // Reached after buying, using or refusing alike, so the panel never stays open after a choice.
    showPanel("GameRedoublePanel", false);
    removeChildByTag(kTagRedoubleCover);
}

void GameTableLayer::onMenuGameGetGold() {
    TableSound::effect("System/ButtonClick");
    if (m_pScene != nullptr) m_pScene->doBuyPropByMoneyEvent("GameBuy", "GameBuy-NorGold", 1, true);
}

// ---- the landlord's hand viewer ----

void GameTableLayer::drawLordViewer() {
    engine::Node* const bg = node("sprLordHandCardBg");
    // Without a landlord (0xFFFF) nothing is touched, and whatever the viewer held before remains.
    if (bg == nullptr || m_nLordChair == 0xFFFF) return;
    // The row is rebuilt from nothing, so drawing again after a change does not stack cards on the
    // old ones.
    bg->removeAllChildren();
    uint8_t cards[LAND_MAX_COUNT];
    // The count is limited to the size of the local buffer, and the sort runs on that copy,
    // leaving m_cbLordShownCards in its order.
    const uint8_t n = std::min<uint8_t>(m_cbLordShownCount, LAND_MAX_COUNT);
    std::copy(m_cbLordShownCards, m_cbLordShownCards + n, cards);
    m_Logic.SortCardList(cards, n, SORT_BY_VALUE_WILD_FIRST);
    if (n == 0) return;
    // Cards sit 40 apart until the row would be too wide; 566.5 is the 665 strip less one card
    // width of 98.5. With 15 cards the limit is 40.46, so 40 holds; with 20 it is 566.5 / 19,
    // about 29.8. A single card is handled apart to avoid dividing by zero.
    const float spacing = n == 1 ? 98.5f : std::min(40.0f, 566.5f / static_cast<float>(n - 1));
    // Centres the row in the 665 strip, which begins at x 115. Five cards span 4 * 40 + 98.5 =
    // 258.5, so the first starts at 203.25 + 115 = 318.25.
    const float x0 = (665 - ((n - 1) * spacing + 98.5f)) / 2 + 115;
    for (int i = 0; i < n; ++i) {
        auto card = BigCardSprite::create(cards[i], m_cbWildCard);
        card->setScale(0.5f);
        // Anchoring at the left edge makes the x position the card's left side, as the computation
        // of x0 assumes.
        card->setAnchor({0, 0.5f});
        card->setPosition(x0 + i * spacing, 85);
        bg->addChild(card);
        // The corner mark goes on the last card, the one no later card overlaps.
        if (i + 1 == n) {
            auto mark = engine::Sprite::create("bCardCorner.png");
            mark->setScale(0.5f);
            mark->setPosition(x0 + i * spacing + 20 + 49, 116);
            bg->addChild(mark);
        }
    }
}

void GameTableLayer::onMenuLordBrightCard() {
    TableSound::effect("System/ButtonClick");
    // The same button opens and closes the viewer, so the panel's visibility serves as the state.
    if (isPanelVisible("LordHandCardPanel")) {
        showPanel("LordHandCardPanel", false);
        removeChildByTag(-5000);
        return;
    }
    if (childByTag(-5000) == nullptr)
        addChild(engine::ColorLayer::create({0, 0, 0}, 100), 49, -5000);
    showPanel("LordHandCardPanel", true);
    // Drawn at each opening, so the viewer shows the cards known at that moment.
    drawLordViewer();
}

// ---- user information and gifts ----

void GameTableLayer::doGameUserInfoEvent(const bool bOpen, const int nViewIndex) {
    if (!bOpen) {
        // Resetting the chair makes onRefreshGameUserInfo drop an answer that arrives after the
        // panel was closed.
        m_nInspectedChair = 0xFFFF;
        showPanel("GameUserInfoPanel", false);
        removeChildByTag(-5000);
        return;
    }
    if (g_bIsOfflineMode || nViewIndex < 0 || nViewIndex > 2) return;
    // The chair is remembered rather than the view index; the later steps turn it back into a view
    // with viewOf.
    m_nInspectedChair = chairOf(nViewIndex);
    showPanel("GameUserInfoPanel", true);
    const tagRoomUserInfo* user = m_pScene != nullptr && m_nUserID[nViewIndex] != 0
                                      ? m_pScene->findUser(m_nUserID[nViewIndex])
                                      : nullptr;
    // The name is blanked when no user is found, so the panel does not show the player inspected
    // before.
    if (auto* name = dynamic_cast<engine::Label*>(node("ttfUserInfoName")))
        name->setText(user != nullptr ? user->szName : "");
    // The cover and the request for details depend on a known user; otherwise the panel opens with
    // an empty name.
    if (user != nullptr) {
        if (childByTag(-5000) == nullptr)
            addChild(engine::ColorLayer::create({0, 0, 0}, 100), 49, -5000);
        if (m_pScene != nullptr) m_pScene->sendGetUserInfoMsg(static_cast<uint32_t>(user->nUserID));
    }
}

void GameTableLayer::onRefreshGameUserInfo(const bool bOk, const int64_t lValue,
                                           const std::string& text) {
    // The cover is lifted before the result is looked at, so a failed answer does not leave the
    // table darkened.
    removeChildByTag(-5000);
    if (!bOk || m_nInspectedChair == 0xFFFF || m_pScene == nullptr) return;
    const int v = viewOf(m_nInspectedChair);
    // The pointer leads to the scene's own record, not a copy: the charm and area written below
    // remain there after the panel closes.
    tagRoomUserInfo* user =
        v >= 0 && m_nUserID[v] != 0 ? m_pScene->findUser(m_nUserID[v]) : nullptr;
    if (user == nullptr) return;
    user->lLoveliness = lValue;
    user->strArea = text.substr(0, 32);
    if (auto* area = dynamic_cast<engine::Label*>(node("ttfUserInfoArea")))
        area->setText(user->strArea);
    if (auto* charm = dynamic_cast<engine::Label*>(node("ttfUserInfoCharm")))
        charm->setText(std::to_string(lValue));
}

void GameTableLayer::onMenuGameUserInfo1(const int nGiftID) {
    // Gifts go to the two neighbours, so choosing one on the player's own panel sends nothing. The
    // 0xFFFF test keeps an unset inspected chair from matching a neighbour field with the same
    // value.
    if ((m_nInspectedChair == m_nLeftChair || m_nInspectedChair == m_nRightChair) &&
        m_nInspectedChair != 0xFFFF && m_pScene != nullptr) {
        const int v = viewOf(m_nInspectedChair);
        if (v >= 0 && m_nUserID[v] != 0)
            m_pScene->sendUserGift(static_cast<uint16_t>(nGiftID),
                                   static_cast<uint32_t>(m_nUserID[v]));
    }
    // The panel closes whether or not a gift was sent.
    doGameUserInfoEvent(false, 0);
}

void GameTableLayer::onSubSendUserGift(const uint32_t dwSender, const uint32_t dwReceiver,
                                       const uint32_t dwGiftID, const int32_t lCharm) {
    // Sender and receiver ids are turned into view indexes; -1 means that person does not sit at
    // this table.
    int from = -1, to = -1;
    for (int v = 0; v < 3; ++v) {
        if (m_nUserID[v] == 0) continue;
        if (static_cast<uint32_t>(m_nUserID[v]) == dwSender) from = v;
        if (static_cast<uint32_t>(m_nUserID[v]) == dwReceiver) to = v;
    }
    // The charm is added before any of the returns below, so the receiver's record is right even
    // when the gift has no picture or one side is not seated here.
    if (m_pScene != nullptr && lCharm != 0)
        if (tagRoomUserInfo* user = m_pScene->findUser(static_cast<int32_t>(dwReceiver)))
            user->lLoveliness += lCharm;
    const char* picture = nullptr;
    switch (dwGiftID) {
        case 138:
            picture = "Game/sprGameAniEgg1.png";
            break;
        case 169:
            picture = "Game/sprGameAniFlower1.png";
            break;
        case 139:
            picture = "Game/Ani_Loveness/heart1.png";
            break;
        case 140:
            picture = "Game/Ani_Loveness/kiss1.png";
            break;
        case 143:
            picture = "Game/Ani_Loveness/stone1.png";
            break;
        case 144:
            picture = "Game/Ani_Loveness/slipper1.png";
            break;
        default:
            // An unknown gift id has no picture and so no animation.
            return;
    }
    if (from < 0 || to < 0) return;
    engine::Node* const a = node("sprGameHead" + std::to_string(from));
    engine::Node* const b = node("sprGameHead" + std::to_string(to));
    if (a == nullptr || b == nullptr) return;
    auto gift = engine::Sprite::create(picture);
    gift->setName("giftFlying");
    // Start and target are head centres in world coordinates, used directly as positions in this
    // layer. That holds as long as the layer's own origin and scale match the world's.
    gift->setPosition(a->toWorldSpace({a->size().width / 2, a->size().height / 2}));
    const engine::Vec2 target = b->toWorldSpace({b->size().width / 2, b->size().height / 2});
    std::vector<engine::ActionPtr> fly = {engine::act::moveTo(0.6f, target)};
    // These three gifts spin while they fly: 1440 degrees is four full turns, in the same 0.6
    // seconds as the move.
    if (dwGiftID == 138 || dwGiftID == 143 || dwGiftID == 144)
        fly.push_back(engine::act::rotateBy(0.6f, 1440));
    // The egg's frame change runs as a separate action beside the flight, so it is not part of the
    // sequence that waits for the arrival.
    if (dwGiftID == 138)
        gift->runAction(
            engine::act::animate({"Game/sprGameAniEgg1.png", "Game/sprGameAniEgg2.png"}, 0.1f, 0));
    // On arrival: the gift's own picture at the receiver's head, then the charm change.
    std::vector<std::string> arrival;
    // Ids without pictures have already returned, so the default branch stands for 169. The list
    // is never empty, which arrival.front() relies on.
    switch (dwGiftID) {
        case 139:
            arrival = {"Game/Ani_Loveness/heart2.png"};
            break;
        case 140:
            arrival = {"Game/Ani_Loveness/kiss2.png", "Game/Ani_Loveness/kiss4.png",
                       "Game/Ani_Loveness/kiss3.png"};
            break;
        case 143:
            arrival = {"Game/Ani_Loveness/stone2.png"};
            break;
        case 144:
            arrival = {"Game/Ani_Loveness/slipper2.png"};
            break;
        case 138:
            arrival = {"Game/sprGameAniEgg3.png"};
            break;
        default:
            arrival = {"Game/sprGameAniFlower3.png"};
            break;
    }
    // Just 138 and 169 show a charm picture; for the other gifts this stays null and the arrival
    // step stops after the gift's own picture.
    const char* charm = dwGiftID == 138   ? "Game/Ani_Loveness/Loveliness2.png"
                        : dwGiftID == 169 ? "Game/Ani_Loveness/Loveliness1.png"
                                          : nullptr;
    engine::Node* const layer = this;
    // The flight actions run together, and the call follows once the longest has finished. The
    // callback captures the layer as a plain pointer, which works because the gift running it is a
    // child of that layer.
    gift->runAction(engine::act::sequence(
        {engine::act::spawn(fly),
         engine::act::call([layer, target, arrival, charm, dwGiftID, lCharm] {
             // The flower has a second picture underneath: it lies at depth 80, the arrived gift
             // at 81 and the charm at 82.
             if (dwGiftID == 169) {
                 auto under = engine::Sprite::create("Game/sprGameAniFlower2.png");
                 under->setName("giftArrived");
                 under->setPosition(target);
                 under->runAction(
                     engine::act::sequence({engine::act::delay(0.8f), engine::act::fadeOut(0.7f),
                                            engine::act::removeSelf()}));
                 layer->addChild(under, 80);
             }
             auto arrived = engine::Sprite::create(arrival.front());
             arrived->setName("giftArrived");
             arrived->setPosition(target);
             // A gift with several arrival pictures plays them as frames while the fade below runs
             // independently.
             if (arrival.size() > 1) arrived->runAction(engine::act::animate(arrival, 0.25f, 0));
             // Shown for 0.8 seconds and faded over 0.7, the picture is gone after 1.5, which is
             // exactly when the charm picture starts to rise.
             arrived->runAction(
                 engine::act::sequence({engine::act::delay(0.8f), engine::act::fadeOut(0.7f),
                                        engine::act::removeSelf()}));
             layer->addChild(arrived, 81);
             if (charm == nullptr) return;
             auto rise = engine::Sprite::create(charm);
             rise->setName("giftCharm");
             rise->setPosition(target);
             // The number is shown without its sign; a change of 0 shows the charm picture alone.
             if (lCharm != 0) {
                 auto number =
                     engine::Label::create(std::to_string(lCharm > 0 ? lCharm : -lCharm), 24);
                 number->setColor({255, 120, 180});
                 // Placed in the picture's own coordinates, 16 past its right edge, so the number
                 // moves along when the picture rises.
                 number->setPosition(rise->size().width + 16, rise->size().height / 2);
                 rise->addChild(number);
             }
             rise->runAction(
                 engine::act::sequence({engine::act::delay(1.5f),
                                        engine::act::spawn({engine::act::moveBy(0.2f, {0, 40}),
                                                            engine::act::fadeOut(0.2f)}),
                                        engine::act::removeSelf()}));
             layer->addChild(rise, 82);
         }),
         engine::act::removeSelf()}));
    addChild(gift, 80);
}

void GameTableLayer::onSubSendGiftFailed(const std::string& text) {
    showAlert(text, {640, 550}, 3);
}

// ---- prop results and relief ----

void GameTableLayer::onSubUserUsePropResult(const CMD_GF_UsePropResult& rec) {
    const int r = rec.cbResult;
    if (rec.dwPropID >= 295 && rec.dwPropID <= 297) {
        // Codes outside 1 to 4 show nothing, success with 0 among them; the check also keeps
        // kTail[r - 1] within its four entries.
        if (r < 1 || r > 4) return;
        static const char* const kTail[] = {",请稍后再试！", " -- 无效参数", " -- 数量不足",
                                            " -- 权限不足"};
        // The multiplier follows from the prop id: 295 gives 1 << 1 = 2, 296 gives 4 and 297 gives
        // 8.
        const int times = 1 << (rec.dwPropID - 294);
        showAlert("使用翻倍卡失败了【" + std::to_string(times) + "】翻倍卡" + kTail[r - 1],
                  {640, 50}, 3);
    } else if (rec.dwPropID == PROP_STOP_LOSS) {
        static const char* const kText[] = {
            "免赔成功了，金币已由系统补给", "免赔卡 --- 失败失败了，请稍后再试",
            "免赔卡 --- 失败失败了，请稍后再试 - 无效参数", "免赔卡 --- 免赔卡数量不足，请及时补充",
            "免赔卡 --- 权限不足，免赔卡使用需要VIP权限"};
        // Unlike the times cards, success has a text here, so 0 is a valid index.
        if (r < 0 || r > 4) return;
        showAlert(kText[r], {640, 50}, 3);
    } else if (rec.dwPropID == PROP_CARD_COUNTER) {
        if (GameRecordLayer* record = recordLayer()) {
            // Success is handled by the record layer, which is refreshed at once so that it shows
            // the current counts.
            if (r == 0) {
                record->onUseGameRecordToolSuccess();
                refreshRecord();
                return;
            }
            // Code 3 is handed to the record layer together with the player's own score, or 0 if
            // the user record cannot be found.
            if (r == 3) {
                const tagRoomUserInfo* self = m_pScene != nullptr && m_nUserID[1] != 0
                                                  ? m_pScene->findUser(m_nUserID[1])
                                                  : nullptr;
                record->onUseGameRecordToolFailed(self != nullptr ? self->lScore : 0);
                return;
            }
        }
        // The entries for 0 and 3 are empty because the record layer deals with those codes.
        // Without such a layer they are skipped, and the other codes still give a notice.
        static const char* const kText[] = {"", "记牌器 --- 失败失败了，请稍后再试",
                                            "记牌器 --- 失败失败了，请稍后再试 - 无效参数", "",
                                            "记牌器 --- 权限不足，记牌器使用需要VIP权限"};
        if (r < 1 || r > 4 || kText[r][0] == '\0') return;
        showAlert(kText[r], {640, 550}, 3);
    }
}

void GameTableLayer::onSubGetReliefResult(const CMD_GR_ReliefResult& rec) {
    // Bits 2 and 4 mark tables played for gold; bit 8, tested further down, marks those played for
    // training vouchers.
    const bool bGold = (g_nCurrentServerType & (2 | 4)) != 0;
    char text[256];
    if (bGold) {
        // A grant needs both a positive amount and no wait left; it is announced and no question
        // follows.
        if (rec.lReliefAmount > 0 && rec.lWaitSeconds <= 0) {
            std::snprintf(text, sizeof text, "您的金币已不足%d，系统回馈赠送救济金%d金币",
                          g_nMinEnterScore, rec.lReliefAmount);
            showAlert(text, {640, 550}, 3);
            return;
        }
        // A wait of 0 seconds is never offered; nothing is owed then.
        if (rec.lWaitSeconds <= 0) return;
        const int wait = rec.lWaitSeconds;
        // Up to 60 the wait is given in seconds alone: 60 reads as 60 seconds, while 61 becomes 1
        // minute and 1 second.
        if (wait <= 60)
            std::snprintf(text, sizeof text,
                          "亲，您还需要等待%d秒才能领取救济金哦！马上购买金币，继续游戏？", wait);
        else
            std::snprintf(text, sizeof text,
                          "亲，您还需要等待%d分钟%d秒才能领取救济金哦！马上购买金币，继续游戏？",
                          wait / 60, wait % 60);
        // Read before the question is shown and captured by value, so the offer does not change
        // while the player decides.
        const int vip = std::atoi(g_pszMemberOrder);
        QuestionScene::show(
            this, "温馨提示", text,
            [this, vip](QuestionScene&, const int nAnswer) {
                // The scene is looked up when the answer comes, not when the question is asked,
                // hence the null test inside the callback.
                if (m_pScene == nullptr) return;
                // Any answer other than OK counts as declining and leads back to the lobby.
                if (nAnswer == QuestionScene::ANSWER_OK)
                    m_pScene->doBuyPropByMoneyEvent(
                        "GameBuy", vip == 1 ? "GameBuy-VipGold" : "GameBuy-NorGold", 1, true);
                else
                    m_pScene->doGoBackToLobbyScene(2000);
            },
            QuestionScene::TYPE_OFFLINE_CHOICE);
    } else if ((g_nCurrentServerType & 8) != 0 && rec.lWaitSeconds <= 0) {
        // Voucher tables get a notice when relief is paid, but no question: with a wait still
        // running, nothing is shown.
        std::snprintf(text, sizeof text, "您的训练券已不足%d张，系统回馈赠送救济%d训练券",
                      g_nMinEnterScore, rec.lReliefAmount);
        showAlert(text, {640, 550}, 3);
    }
}

// ---- play guide ----

void GameTableLayer::doShowGameGuideTips(const bool bShow) {
    // Removing the old tip first serves both uses: hiding it, and replacing it without leaving two
    // on screen.
    removeChildByTag(kTagGuide);
    if (!bShow || g_bIsOfflineMode || (g_nCurrentServerType & 8) != 0) return;
    const uint8_t grade = m_Logic.GetGuidCardType(m_cbOwnHand, getOwnHandCount());
    const char* picture = grade == GUIDE_STRONG ? "Game/sprGameGuide2.png"
                          : grade == GUIDE_WEAK ? "Game/sprGameGuide1.png"
                                                : nullptr;
    // A hand graded neither strong nor weak gets no tip.
    if (picture == nullptr) return;
    auto guide = engine::Sprite::create(picture);
    guide->setName("gameGuide");
    const bool bStrong = grade == GUIDE_STRONG;
    guide->setPosition(bStrong ? engine::Vec2{986, 436} : engine::Vec2{260, 60});
    // The strong tip stands at the right and nudges left, the weak one at the left and nudges
    // right.
    const float dx = bStrong ? -20.0f : 20.0f;
    // Each cycle goes 20 out and 20 back within one second, so the tip does not drift however long
    // it repeats.
    guide->runAction(engine::act::forever(engine::act::sequence(
        {engine::act::moveBy(0.5f, {dx, 0}), engine::act::moveBy(0.5f, {-dx, 0})})));
    addChild(guide, 40, kTagGuide);
    // The tip takes itself away after 8 seconds if nothing has removed it by then.
    scheduleOnce("guideOff", 8, [this](float) { removeChildByTag(kTagGuide); });
}

// ---- the end-of-hand choices ----

void GameTableLayer::doGameResultEvent(const int nChoice) {
    switch (nChoice) {
        case 0:
        case 2:
        case 4:
        case 5:
        case 6:
        case 7: {
            TableSound::effect("System/ButtonClick");
            // The result layer goes and the table is reset before the scene is asked to move, so
            // the next hand or the lobby does not start from old data.
            removeChildByTag(kTagResultLayer);
            resetAllData(true);
            resetInterface();
            if (m_pScene == nullptr) return;
            // Indexed by nChoice, so choice 4 gives 2013 and 7 gives 2021. The zeros at 1, 2 and 3
            // are fillers: those choices do not reach the lookup.
            static const int kCodes[] = {2000, 0, 0, 0, 2013, 2014, 2016, 2021};
            if (nChoice == 2) {
                // Playing on clears the two neighbours' seats, views 0 and 2, and keeps the
                // player's own in view 1 before a new seat is requested.
                fillSeat(0, nullptr);
                fillSeat(2, nullptr);
                m_pScene->setReconnectFlag(false);
                m_pScene->doAutoSit(0xFFFF);
            } else {
                m_pScene->doGoBackToLobbyScene(kCodes[nChoice]);
            }
            break;
        }
        case 3:
            // The stop-loss card is not offered: the service has no way to honour it.
            break;
        default:
            break;
    }
}

// ---- chat ----

namespace {
// Both the text and the position matter: an incoming message is compared with these strings
// exactly, and the index yields the sound number. Reordering the list would change the voices, and
// its length must match the loop bound of 9 in onSubUserChat.
constexpr const char* kPhrases[] = {
    "快点吧，我等到花都谢了！", "又断线了，网络怎么这么差啊！",
    "大家好，很高心见到各位！", "各位真是不好意思，我得离开一会！",
    "和你合作真是太愉快了！",   "交个朋友吧，能告诉我你的联系方式吗?",
    "不要吵专心玩游戏！",       "你是美眉还是哥哥啊？",
    "你这牌打的也太好了！"};
}  // namespace

void GameTableLayer::onSubUserChat(const CMD_GF_UserChat& chat) {
    int v = -1;
    for (int i = 0; i < 3; ++i)
        if (m_nUserID[i] != 0 && static_cast<uint32_t>(m_nUserID[i]) == chat.dwSendUserID) v = i;
    // Messages from someone not seated at this table are ignored.
    if (v < 0) return;
    // strnlen keeps the read within the array even if the message fills it without a terminating
    // zero.
    const std::string text(chat.szChatMessage,
                           strnlen(chat.szChatMessage, sizeof chat.szChatMessage));
    const std::string n = std::to_string(v);
    if (engine::Node* bubble = node("sprChatBubble" + n)) {
        bubble->setVisible(true);
        if (auto* label = dynamic_cast<engine::Label*>(node("ttfChatText" + n)))
            label->setText(text);
        // The timer name contains the seat number, so bubbles of different seats are hidden
        // separately.
        scheduleOnce("chatHide" + n, 2, [bubble](float) { bubble->setVisible(false); });
    }
    for (int i = 0; i < 9; ++i) {
        if (text != kPhrases[i]) continue;
        // The third phrase has index 2 and plays Chat30. A gender value other than 1 uses the
        // female voice.
        TableSound::effect(
            std::string(m_cbGender[v] == 1 ? "System/ChatMale/Chat" : "System/ChatFemale/Chat") +
            std::to_string((i + 1) * 10));
        break;
    }
}

void GameTableLayer::doGameChatEvent(const bool bOpen) {
    // The chat is attached to the parent when there is one, so both opening and closing must work
    // out the same host to find it by tag.
    engine::Node* const host = parent() != nullptr ? parent() : this;
    // The removal comes before the adding, so opening twice leaves a single chat layer.
    host->removeChildByTag(GameChatLayer::kTag);
    if (bOpen) host->addChild(GameChatLayer::create(m_pScene), 60, GameChatLayer::kTag);
}

void GameTableLayer::closeChatAndSettings() {
    doGameChatEvent(false);
    showPanel("GameSettingPanel", false);
}

// ---- rolling notices ----

void GameTableLayer::startRollTipsText() {
    if (m_pRoot->childByName("RollTipsBand") != nullptr) return;  // running already
    HallDataManager* const hall = HallDataManager::getInstance();
    // The texts are copied in a fixed order: tips, notices, broadcasts, the player's own
    // broadcasts. Additions made while the band runs are not shown until it is started again.
    std::vector<std::string> texts = g_vecRollTipsText;
    for (const NoticeInfo& notice : hall->getRollNotice()) texts.push_back(notice.strText);
    for (const std::string& text : hall->getRollBroadcast()) texts.push_back(text);
    for (const std::string& text : hall->getRollMyBroadcast()) texts.push_back(text);
    if (texts.empty()) return;
    // The clip area hides whatever part of a line lies outside the 600 by 36 band, which is what
    // lets the text slide in and out.
    auto band = engine::ClipNode::create({600, 36});
    band->setName("RollTipsBand");
    band->setAnchor({0.5f, 0.5f});
    band->setPosition(640, 700);
    auto shade = engine::ColorLayer::create({0, 0, 0}, 110, {600, 36});
    band->addChild(shade);
    m_pRoot->addChild(band, 30);
    engine::Node* const raw = band.get();
    // Shared, so each call of the function goes on where the last one stopped.
    auto index = std::make_shared<size_t>(0);
    auto next = std::make_shared<std::function<void()>>();
    // The function refers to itself through a weak pointer; a shared one would make it own itself
    // and never be freed. The owner is the band's exit handler, which also empties the function
    // when the band leaves.
    const std::weak_ptr<std::function<void()>> self = next;
    *next = [raw, texts, index, self] {
        // After the last text the band is removed through an action rather than directly: its exit
        // handler clears this very function, which must return first.
        if (*index >= texts.size()) {
            raw->runAction(engine::act::removeSelf());
            return;
        }
        auto line = engine::Label::create(texts[(*index)++], 22);
        line->setName("rollText");
        line->setAnchor({0, 0.5f});
        line->setColor({255, 236, 160});
        line->setPosition(600, 18);
        // The line starts at the band's right edge and must travel the band's width plus its own
        // to disappear on the left.
        const float distance = 600 + line->size().width;
        const std::weak_ptr<std::function<void()>> again = self;
        // The speed is 90 units per second whatever the length: a text 300 wide covers 900 in 10
        // seconds. When it is out of sight the next line is started, and then this one removes
        // itself.
        line->runAction(engine::act::sequence(
            {engine::act::moveBy(distance / 90.0f, {-distance, 0}), engine::act::call([again] {
                 if (auto fn = again.lock()) (*fn)();
             }),
             engine::act::removeSelf()}));
        raw->addChild(line);
    };
    // The band keeps the chain alive while it shows.
    band->setExitHandler([next](engine::Node&) { *next = nullptr; });
    (*next)();
}
