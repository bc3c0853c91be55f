/*
 * Fills two tabs, a list of notices and a redeem-code form, and sends their requests through the
 * host. The list is built from HallDataManager: once in the constructor with what is already
 * there, and again when a notice answer arrives. setMode() switches the panels and, with
 * onShowFinished(), leads to askNotices(), which sends the notice request once at most. redeem()
 * checks the code and puts up the waiting cover, which onHallAnswer() takes down.
 */
#include "Hall/Notice/NoticeScene.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "Base/Clock.h"
#include "Engine/Label.h"
#include "Engine/ListView.h"
#include "Engine/Text.h"
#include "Engine/TextField.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallWindow/HallTexts.h"
#include "Hall/HallWindow/IHallWindowHost.h"
#include "Hall/Web/WebAnswer.h"

namespace {

constexpr engine::Color3 kNoticeColor{90, 50, 20};
constexpr engine::Color3 kDateColor{160, 110, 60};
constexpr float kNoticeFontSize = 24;
constexpr float kDateFontSize = 18;
constexpr float kRowPadding = 16;

// The date is given in the device's local time zone.
std::string EndDate(const int64_t end) {
    const std::time_t t = static_cast<std::time_t>(end);
    std::tm date{};
    localtime_r(&t, &date);
    char text[64];
    std::strftime(text, sizeof text, "有效期至 %Y-%m-%d %H:%M", &date);
    return text;
}

engine::NodePtr NoticeRow(const std::string& text, const int64_t end) {
    auto label = engine::Label::create(text, kNoticeFontSize);
    label->setColor(kNoticeColor);
    label->setWrap(true);
    // Height 0 lets the wrapped text set the label's height, which is read below to size the row.
    label->setBox({NoticeScene::kNoticeWidth, 0});
    label->setAlign(engine::HAlign::Left);
    label->setAnchor({0, 1});
    auto row = engine::Node::create();
    // The row's height is the text, an optional date line and the padding. A label 30 high with a
    // date gives 30 + 24 + 16 = 70: the text spans 62 down to 32 and the date starts at 8. Without
    // a date it is 46.
    const float dateHeight = end > 0 ? kDateFontSize + 6 : 0;
    const float height = label->size().height + dateHeight + kRowPadding;
    row->setSize({NoticeScene::kNoticeWidth, height});
    label->setPosition(0, height - kRowPadding / 2);
    row->addChild(label);
    if (end > 0) {
        auto date = engine::Label::create(EndDate(end), kDateFontSize);
        date->setColor(kDateColor);
        date->setAnchor({1, 0});
        date->setPosition(NoticeScene::kNoticeWidth, kRowPadding / 2);
        row->addChild(date);
    }
    return row;
}

}  // namespace

std::shared_ptr<NoticeScene> NoticeScene::create(const int nMode) {
    auto layer = std::make_shared<NoticeScene>();
    // Set before the window is shown, so the right tab appears at once; m_bShown is still false
    // and no request goes out yet.
    layer->setMode(nMode);
    layer->doShowCurrentLayerAction();
    return layer;
}

NoticeScene::NoticeScene() {
    setDim(kCoverAlpha);
    m_pRoot = loadLayout(kLayout);
    m_pList = m_pRoot->findDeep<engine::ListView>("noticeList");
    bindClick(m_pRoot, "btnClose", [this] { doHideCurrentLayerAction(); });
    bindClick(m_pRoot, "btnTabNotice", [this] { setMode(MODE_NOTICES); });
    bindClick(m_pRoot, "btnTabRedeem", [this] { setMode(MODE_REDEEM); });
    bindClick(m_pRoot, "btnRedeem", [this] { redeem(); });
    refreshNotices();
}

void NoticeScene::onShowFinished() {
    m_bShown = true;
    askNotices();
}

void NoticeScene::askNotices() {
    // Called from both setMode() and onShowFinished(), since either can be the last condition to
    // be met. A missing host leaves m_bNoticesAsked unset, so a later tab change can still ask.
    if (m_nMode != MODE_NOTICES || !m_bShown || m_bNoticesAsked || host() == nullptr) return;
    m_bNoticesAsked = true;
    host()->sendGetBroadcastMsg();
}

void NoticeScene::setMode(const int nMode) {
    // Any value but MODE_REDEEM falls back to the notices, so m_nMode holds one of the two modes.
    m_nMode = nMode == MODE_REDEEM ? MODE_REDEEM : MODE_NOTICES;
    if (engine::Node* const notices = m_pRoot->findDeep("noticePanel"))
        notices->setVisible(m_nMode == MODE_NOTICES);
    if (engine::Node* const codes = m_pRoot->findDeep("redeemPanel"))
        codes->setVisible(m_nMode == MODE_REDEEM);
    if (auto* const title = m_pRoot->findDeep<engine::Text>("txtTitle"))
        title->setText(m_nMode == MODE_NOTICES ? "公 告" : "兑换码");
    // Notices are asked for once, when their tab is first shown.
    askNotices();
}

void NoticeScene::refreshNotices() {
    if (m_pList == nullptr) return;
    m_pList->removeAllItems();
    HallDataManager& store = *HallDataManager::getInstance();
    // These texts carry no end time; passing 0 leaves out the date line.
    for (const std::string& text : store.getNoticeVec())
        if (!text.empty()) m_pList->pushBack(NoticeRow(text, 0));
    const int64_t now = base::Clock::UnixTime();
    for (const NoticeInfo& notice : store.getRollNotice()) {
        // Both limits are inclusive: with now at 500, a notice from 500 to 500 is shown, while one
        // that ended at 499 or starts at 501 is not. An end time of 0 or less means no end.
        const bool ended = notice.lEndTime > 0 && notice.lEndTime < now;
        const bool begun = notice.lStartTime <= now;
        if (!ended && begun && !notice.strText.empty())
            m_pList->pushBack(NoticeRow(notice.strText, notice.lEndTime));
    }
    if (engine::Node* const none = m_pRoot->findDeep("txtNoNotice"))
        none->setVisible(m_pList->itemCount() == 0);
}

// Expects trimmed text. "AB12" passes, "A1B" is too short and "AB-12" has a character that isn't
// allowed. The cast to unsigned char is needed because isalnum() is undefined for negative values,
// which bytes of non-ASCII text can have.
bool NoticeScene::IsRedeemCode(const std::string& code) {
    return code.size() >= kMinCodeChars && code.size() <= kMaxCodeChars &&
           std::all_of(code.begin(), code.end(), [](const char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0;
           });
}

void NoticeScene::redeem() {
    // The cover also marks a running request, so a second tap doesn't send the code twice.
    if (host() == nullptr || hasWaitingCover()) return;
    auto* const input = m_pRoot->findDeep<engine::TextField>("editCode");
    // A missing input field gives an empty code, which then fails the length check.
    const std::string code = HallTexts::Trim(input != nullptr ? input->text() : "");
    if (!IsRedeemCode(code)) return showTip(kBadCode);
    showWaitingCover("doExchangeActivationCode");
    host()->sendExchangdeCodeMsg(code);
}

bool NoticeScene::onHallAnswer(const WebAnswer& answer) {
    const std::string& action = answer.action();
    // The list is rebuilt from the store whether or not the request succeeded.
    if (action == "get_notice" || action == "getnote") {
        refreshNotices();
        return true;
    }
    if (action != "doExchangeActivationCode") return false;
    // Removed before the result is looked at, so a failed code can be corrected and sent again;
    // the input is cleared on success alone.
    removeWaitingCover();
    if (!answer.succeeded()) {
        showErrorInfo(answer.info(), kErrorAt);
        return true;
    }
    showTip(answer.info().empty() ? kRedeemed : answer.info());
    if (auto* const input = m_pRoot->findDeep<engine::TextField>("editCode")) input->setText("");
    if (host() != nullptr) {
        host()->sendGetTreasureMsg();
        host()->sendGetPropRequest();
    }
    return true;
}
