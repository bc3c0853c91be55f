/*
 * Shows the help text and the feedback form as two panels of one layout, with setMode deciding
 * which is visible. The constructor builds the help text and binds the buttons, and create then
 * picks the mode before showing the screen. Feedback runs from submit, which checks the fields and
 * sends through the host, to onHallAnswer, which ends the wait and reports the result. The waiting
 * cover links the two: while it is up, submit does nothing.
 */
#include "Hall/Help/HelpLayer.h"

#include "Engine/Label.h"
#include "Engine/ScrollView.h"
#include "Engine/Text.h"
#include "Engine/TextField.h"
#include "Engine/Utf8.h"
#include "Global/AppGlobals.h"
#include "Hall/HallWindow/HallTexts.h"
#include "Hall/HallWindow/IHallWindowHost.h"
#include "Hall/Web/WebAnswer.h"

namespace {

// Each row is a question and its answer, shown in this order; HelpText picks up a new row without
// other changes.
constexpr const char* kQuestions[][2] = {
    {"金币用完了怎么办？",
     "金币不足时，在新手场可以领取救济金；也可以在商城购买金币，或通过每日签到、每日任务、幸运转盘"
     "获得。"},
    {"什么是癞子玩法？",
     "每局随机选出一个点数作为癞子，癞子牌可以当作3到2之间的任意点数使用，组成更大的牌型。"},
    {"VIP会员有什么特权？",
     "VIP会员每日签到奖励翻倍，可以进入更高级的场次，还有专属头像框和进场特效。"},
    {"道具怎么使用？", "翻倍卡、记牌器等道具在牌桌上使用；记牌器也可以在背包中直接使用。"},
    {"彩蛋和话费券有什么用？", "彩蛋和话费券可以在兑换商城兑换金币、话费和实物礼品。"},
    {"竞技场怎么玩？",
     "报名后获得体力，按比赛积分排名，每天结算一次，按名次发放奖励。体力用完后当天比赛结束。"},
    {"兑换的奖品多久到账？",
     "金币和道具即时到账；话费和实物奖品需要审核，一般在三个工作日内发放。"},
};

// Accepts null, so a layout without one of the panels still works.
void SetVisible(engine::Node* const node, const bool on) {
    if (node != nullptr) node->setVisible(on);
}

}  // namespace

std::string HelpLayer::HelpText() {
    std::string text;
    for (const auto& [question, answer] : kQuestions)
        text += std::string("问：") + question + "\n答：" + answer + "\n\n";
    // The phone is read when the text is built. An open screen keeps the number it was built with.
    text += std::string("客服电话：") + g_szServicePhone;
    return text;
}

std::shared_ptr<HelpLayer> HelpLayer::create(const int nMode) {
    auto layer = std::make_shared<HelpLayer>();
    layer->setMode(nMode);
    layer->doShowCurrentLayerAction();
    return layer;
}

HelpLayer::HelpLayer() {
    setDim(kCoverAlpha);
    m_pRoot = loadLayout(kLayout);
    bindClick(m_pRoot, "btnClose", [this] { doHideCurrentLayerAction(); });
    bindClick(m_pRoot, "btnTabHelp", [this] { setMode(MODE_HELP); });
    bindClick(m_pRoot, "btnTabFeedback", [this] { setMode(MODE_FEEDBACK); });
    bindClick(m_pRoot, "btnSubmit", [this] { submit(); });
    if (auto* const view = m_pRoot->findDeep<engine::ScrollView>("helpView")) {
        auto text = engine::Label::create(HelpText(), 24);
        text->setColor({90, 50, 20});
        text->setWrap(true);
        // Width is fixed and height left at 0, so the wrapped text decides its own height, which
        // then sets the scrolling area below.
        text->setBox({view->size().width - 20, 0});
        text->setAlign(engine::HAlign::Left);
        text->setAnchor({0, 1});
        view->addChild(text);
        view->setInnerSize({view->size().width, text->size().height});
        // The label is anchored at its top left, so its y is the top of the scrolling area. The
        // height is read back from the view instead of reusing the text's.
        text->setPosition(10, view->innerSize().height);
        view->scrollToTop();
    }
}

void HelpLayer::setMode(const int nMode) {
    // A mode other than feedback falls back to help, so 0 or 7 opens the help tab.
    m_nMode = nMode == MODE_FEEDBACK ? MODE_FEEDBACK : MODE_HELP;
    SetVisible(m_pRoot->findDeep("helpPanel"), m_nMode == MODE_HELP);
    SetVisible(m_pRoot->findDeep("feedbackPanel"), m_nMode == MODE_FEEDBACK);
    if (auto* const title = m_pRoot->findDeep<engine::Text>("txtTitle"))
        title->setText(m_nMode == MODE_HELP ? "帮 助" : "意见反馈");
}

void HelpLayer::submit() {
    if (host() == nullptr || hasWaitingCover()) return;
    const auto* const textField = m_pRoot->findDeep<engine::TextField>("editText");
    const auto* const contactField = m_pRoot->findDeep<engine::TextField>("editContact");
    const std::string text = HallTexts::Trim(textField != nullptr ? textField->text() : "");
    const std::string contact =
        HallTexts::Trim(contactField != nullptr ? contactField->text() : "");
    if (text.empty()) return showTip(kNoText);
    // An overlong contact is refused, since a cut one could no longer be used to reach the player.
    // Overlong feedback is not refused but shortened to its first 200 characters when sent.
    if (!HallTexts::IsPrintable(contact) || engine::utf8::length(contact) > kMaxContactChars)
        return showTip(kBadContact);
    showWaitingCover("feedback");
    host()->sendFeedbackMsg(contact, engine::utf8::prefix(text, kMaxTextChars));
}

bool HelpLayer::onHallAnswer(const WebAnswer& answer) {
    if (answer.action() != "feedback") return false;
    removeWaitingCover();
    if (!answer.succeeded()) {
        // The fields are left as they are on failure, so the player can submit again without
        // retyping.
        showErrorInfo(answer.info(), kErrorAt);
        return true;
    }
    showTip(kThanks);
    for (const char* name : {"editText", "editContact"})
        if (auto* const field = m_pRoot->findDeep<engine::TextField>(name)) field->setText("");
    return true;
}
