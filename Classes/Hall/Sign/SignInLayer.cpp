/*
 * Builds the seven-day sign-in window and carries a tap on a day through to the reward message.
 * The constructor creates the day items; refreshItems alone decides their marks and whether they
 * react, reading the sign-in state kept by HallDataManager, so the window holds no count of its
 * own. A tap goes through onRewardClicked to signIn, directly or by way of the VIP question, and a
 * waiting cover stays up until onHallAnswer passes the reply to onSignInAnswer.
 */
#include "Hall/Sign/SignInLayer.h"

#include <ctime>

#include "Engine/Actions.h"
#include "Engine/Button.h"
#include "Engine/Text.h"
#include "Global/AlertLayer.h"
#include "Global/GameConstantsData.h"
#include "Global/JUtility.h"
#include "Global/QuestionScene.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallWindow/IHallWindowHost.h"
#include "Hall/Sign/SignRewardItem.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

namespace {
// Plain buttons that take a title (the question's own pictures carry their words).
constexpr const char* kConfirmPicture = "res/Hall/feature/btnGreen1.png";
constexpr const char* kConfirmPressed = "res/Hall/feature/btnGreen2.png";
constexpr const char* kCancelPicture = "res/Hall/feature/btnOrange1.png";
constexpr const char* kCancelPressed = "res/Hall/feature/btnOrange2.png";
}  // namespace

std::shared_ptr<SignInLayer> SignInLayer::create() {
    auto layer = std::make_shared<SignInLayer>();
    layer->doShowCurrentLayerAction();
    return layer;
}

SignInLayer::SignInLayer() {
    setDim(kCoverAlpha);
    m_pRoot = loadLayout(kLayout);
    bindClick(m_pRoot, "btnClose", [this] { doHideCurrentLayerAction(); });
    bindClick(m_pRoot, "btnVip", [this] {
        if (host() != nullptr) host()->openShop(true);
    });
    engine::Node* const panel = m_pRoot->findDeep("itemPanel");
    // Without an itemPanel in the layout the days hang on the root, and kItemAt is then measured
    // from there.
    engine::Node* const holder = panel != nullptr ? panel : m_pRoot;
    const auto& rows = GameConstantsData::getInstance()->getSignRewardVec();
    // The second bound keeps i inside kItemAt, which has kDays places; a shorter reward table just
    // gives fewer days.
    for (size_t i = 0; i < rows.size() && i < kDays; ++i) {
        auto item = SignRewardItem::create(rows[i]);
        item->setPosition(kItemAt[i]);
        // The capture of this relies on the items being children of this window, and m_items only
        // borrows them: the node tree is the owner.
        item->setCallback([this](SignRewardItem& from) { onRewardClicked(from); });
        holder->addChild(item);
        m_items.push_back(item.get());
    }
    refreshVipLine();
    // Must follow the loop, since items are created with no mark and do not react until
    // refreshItems sets their state.
    refreshItems();
}

void SignInLayer::refreshVipLine() {
    HallDataManager& store = *HallDataManager::getInstance();
    const bool vip = store.getVipState();
    if (auto* const line = m_pRoot->findDeep<engine::Text>("txtInfo")) {
        if (vip) {
            std::tm date{};
            const int64_t end = JUtility::getDate(store.getMyAccountInfo().strMemberOverDate);
            // An end time of zero or less leaves date unused, and the line then shows 0000-00-00.
            // Otherwise tm_year counts from 1900 and tm_mon from 0, hence the additions below.
            if (end > 0) {
                const std::time_t t = static_cast<std::time_t>(end);
                localtime_r(&t, &date);
            }
            line->setText(
                Format("您的VIP到期时间: %04d-%02d-%02d 每日签到双倍奖励,记得每日来签到哦!",
                       end > 0 ? date.tm_year + 1900 : 0, end > 0 ? date.tm_mon + 1 : 0,
                       end > 0 ? date.tm_mday : 0));
        } else {
            line->setText(kNotVipLine);
        }
    }
    if (engine::Node* const button = m_pRoot->findDeep("btnVip")) button->setVisible(!vip);
}

void SignInLayer::refreshItems() {
    const SignInfo& sign = HallDataManager::getInstance()->getSignInfo();
    const int signed_ = sign.nSignCount;
    const bool today = sign.bSignedToday;
    // The last day whose turn has come. With 3 days signed and today still open it is 4: day 4 can
    // be received, day 5 is tomorrow, days 1 to 3 are received. Once today is signed with a count
    // of 3 it is 3, and day 4 becomes tomorrow.
    const int todayDay = today ? signed_ : signed_ + 1;
    using Mark = SignRewardItem::Mark;
    for (SignRewardItem* const item : m_items) {
        const int day = item->day();
        if (!today && day == signed_ + 1) {
            item->setState(Mark::Receive, true, true);
        } else if (day > todayDay) {
            // Future days react although they cannot be signed, so that a tap can bring up the
            // kTooEarly tip.
            item->setState(day == todayDay + 1 ? Mark::Tomorrow : Mark::None, false, true);
        } else {
            // Among the received days only the one signed today reacts, to say that it is already
            // signed; earlier ones ignore taps.
            item->setState(Mark::Received, false, today && day == signed_);
        }
    }
}

void SignInLayer::onRewardClicked(SignRewardItem& item) {
    // One request at a time: taps are dropped while the cover of an earlier sign-in is up.
    if (hasWaitingCover()) return;
    // The state is read again at the tap rather than taken from the item's mark, so the decision
    // follows the store even if the marks were drawn earlier.
    const SignInfo& sign = HallDataManager::getInstance()->getSignInfo();
    const int day = item.day();
    if (sign.bSignedToday && day == sign.nSignCount) {
        showTip(kSignedAlready, kErrorAt);
    } else if (!sign.bSignedToday && day == sign.nSignCount + 1) {
        // The mark changes only when the service has agreed (onSignInAnswer).
        if (HallDataManager::getInstance()->getVipState()) {
            signIn();
        } else {
            QuestionScene* const dialog = QuestionScene::show(
                this, kVipQuestionTitle, kVipQuestionText,
                [this](QuestionScene& question, const int nAnswer) {
                    onVipAnswer(&question, nAnswer);
                },
                QuestionScene::TYPE_ROOM_UPGRADE);
            // Plain buttons: join the VIP, or sign in anyway.
            if (dialog != nullptr && dialog->okButton() != nullptr &&
                dialog->cancelButton() != nullptr) {
                dialog->okButton()->setPictures(kConfirmPicture, kConfirmPressed, "");
                dialog->okButton()->setTitle("加入会员");
                dialog->cancelButton()->setPictures(kCancelPicture, kCancelPressed, "");
                dialog->cancelButton()->setTitle("直接签到");
            }
        }
    } else if (day > (sign.bSignedToday ? sign.nSignCount : sign.nSignCount + 1)) {
        showTip(kTooEarly, kErrorAt);
    }
}

void SignInLayer::onVipAnswer(QuestionScene* /*dialog*/, const int nAnswer) {
    // Any answer other than these two leaves the day unsigned and sends nothing.
    if (nAnswer == QuestionScene::ANSWER_OK) {
        if (host() != nullptr) host()->openShop(true);
    } else if (nAnswer == QuestionScene::ANSWER_SECOND) {
        signIn();
    }
}

void SignInLayer::signIn() {
    // The host is checked before the cover goes up, because without a request no answer would come
    // to take it down.
    if (host() == nullptr) return;
    showWaitingCover("sign_in");
    host()->sendUserSignInMsg();
}

// Returns true for the two actions this window handles, whether they succeeded or failed, and
// false for the rest.
bool SignInLayer::onHallAnswer(const WebAnswer& answer) {
    if (answer.action() == "sign_in") {
        onSignInAnswer(answer);
        return true;
    }
    if (answer.action() == "get_sign_info") {
        if (!answer.succeeded()) {
            showTip(answer.info(), kErrorAt);
        } else {
            refreshItems();
        }
        return true;
    }
    return false;
}

void SignInLayer::onSignInAnswer(const WebAnswer& answer) {
    // Comes before the success check so that a refused sign-in also frees the window for another
    // try.
    removeWaitingCover();
    if (!answer.succeeded()) {
        showTip(answer.info(), kErrorAt);
        return;
    }
    // The hall's state already holds the new day (the store read the answer).
    refreshItems();
    const SignInAnswer reward = WebAnswers::readSignIn(answer);
    std::string text = "恭喜您，获得";
    // Each part is added only when it was granted: 500 gold and no prop gives "×500 金币 " after the
    // greeting.
    if (reward.nGold > 0) text += Format("×%d ", reward.nGold) + "金币 ";
    if (reward.nPropID > 0 && reward.nPropCount > 0)
        text += GameConstantsData::getInstance()->getPropName(reward.nPropID) +
                Format("×%d ", reward.nPropCount);
    // The message stays on the hall: the screen closes when the shower ends.
    engine::Node* const board = parent() != nullptr ? parent() : this;
    AlertLayer* const tip = AlertLayer::show(board, text, ALERT_SHORT_TIP, kErrorAt);
    if (tip != nullptr)
        tip->runAction(
            engine::act::sequence({engine::act::delay(kTipSeconds), engine::act::removeSelf()}));
    SoundMgr::getInstance()->doPlayEffect(kGoldSound);
    if (host() != nullptr) host()->doUpdateUserGold();
    // Closing is left to the shower's callback, so the window stays until the coins have finished.
    showCoinShower([this] { doHideCurrentLayerAction(); });
}
