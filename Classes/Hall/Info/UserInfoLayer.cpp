/*
 * Shows the player's profile and edits it through two panels, one for the profile and one for
 * account security. refresh draws from HallDataManager and the global texts, first with what is
 * already there and again when answers arrive. Each save checks the fields, puts the values aside
 * in pending members, raises the waiting cover and sends. The matching answer handler then copies
 * the pending values into the shared data, or leaves that data alone on failure. Because of this,
 * the shared data must be updated before refresh is called.
 */
#include "Hall/Info/UserInfoLayer.h"

#include <cstdio>

#include "Engine/CheckBox.h"
#include "Engine/Text.h"
#include "Engine/TextField.h"
#include "Engine/Utf8.h"
#include "Global/JUtility.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/HallWindow/HallTexts.h"
#include "Hall/HallWindow/HallWindows.h"
#include "Hall/HallWindow/IHallWindowHost.h"
#include "Hall/Web/WebAnswer.h"

namespace {

// Keeps a label from ending in nothing when the service has not supplied a figure.
std::string OrDash(const std::string& text) {
    return text.empty() ? "--" : text;
}

}  // namespace

std::shared_ptr<UserInfoLayer> UserInfoLayer::create() {
    auto layer = std::make_shared<UserInfoLayer>();
    layer->doShowCurrentLayerAction();
    return layer;
}

UserInfoLayer::UserInfoLayer() {
    setDim(kCoverAlpha);
    m_pRoot = loadLayout(kLayout);
    bindClick(m_pRoot, "btnClose", [this] { doHideCurrentLayerAction(); });
    bindClick(m_pRoot, "btnChangeAvatar", [this] {
        if (host() != nullptr) host()->openHallWindow(kHallWindowChangeAvatar);
    });
    bindClick(m_pRoot, "btnEdit", [this] { openEdit(); });
    bindClick(m_pRoot, "btnSafe", [this] { openSafe(); });
    bindClick(m_pRoot, "editPanel/btnSave", [this] { saveProfile(); });
    bindClick(m_pRoot, "editPanel/btnEditClose", [this] { showPanel("editPanel", false); });
    bindClick(m_pRoot, "safePanel/btnSafeSave", [this] { saveSafe(); });
    bindClick(m_pRoot, "safePanel/btnSafeClose", [this] { showPanel("safePanel", false); });
    for (const char* name : {"chkMale", "chkFemale"}) {
        auto* const box = m_pRoot->findDeep<engine::CheckBox>(name);
        if (box == nullptr) continue;
        box->setTouchEnabled(true);
        // The fourth letter tells the boxes apart: M in chkMale, F in chkFemale.
        const bool male = name[3] == 'M';
        box->setEventHandler([this, male](engine::Widget&, engine::WidgetEvent) {
            playClick();
            m_bEditGenderMale = male;
            // Both boxes are set on every event, so they act as a pair of radio buttons. Tapping
            // the box that is already chosen leaves it chosen.
            if (auto* m = m_pRoot->findDeep<engine::CheckBox>("chkMale")) m->setSelected(male);
            if (auto* f = m_pRoot->findDeep<engine::CheckBox>("chkFemale")) f->setSelected(!male);
        });
    }
    // The panels start hidden whatever the layout says, and the screen is drawn at once from the
    // data at hand. Fresh figures are asked for in onShowFinished.
    showPanel("editPanel", false);
    showPanel("safePanel", false);
    refresh();
}

void UserInfoLayer::onShowFinished() {
    // Without a host nothing could be sent, so no answer would come to take the cover down.
    if (host() == nullptr) return;
    showWaitingCover("get_selfinfo");
    host()->sendGetSelfUserInfoMsg();
}

void UserInfoLayer::showPanel(const char* const name, const bool bShown) {
    // Looks only among the root's direct children, so both panels must sit directly under it in
    // the layout.
    if (engine::Node* const panel = m_pRoot->childByName(name)) panel->setVisible(bShown);
}

// Returns the trimmed text, or an empty string if the layout has no such field. Callers therefore
// treat a missing field like one left blank.
std::string UserInfoLayer::field(const char* const name) const {
    const auto* const input = m_pRoot->findDeep<engine::TextField>(name);
    return input != nullptr ? HallTexts::Trim(input->text()) : std::string();
}

void UserInfoLayer::refresh() {
    HallDataManager& store = *HallDataManager::getInstance();
    const UserHallInfo& hall = store.getMyHallInfo();
    const TreasureInfo& treasure = store.getMyTreasure();
    ShowPicture(m_pRoot->findDeep("sprHead"), store.getUserAvatar(), 150);
    ShowPicture(m_pRoot->findDeep("sprGender"), JUtility::getGenderTexture(hall.nGender), 0);
    SetText(m_pRoot, "txtNickName", g_pszUserNickName);
    SetText(m_pRoot, "txtUserID", std::string("ID: ") + g_pszUserID);
    SetText(m_pRoot, "txtVip", store.getVipState() ? "VIP会员" : "普通玩家");
    SetText(m_pRoot, "txtGold", "金币: " + CountText(treasure.lGold, INT64_MAX));
    SetText(m_pRoot, "txtDiamond", "钻石: " + CountText(treasure.lDiamond, INT64_MAX));
    SetText(m_pRoot, "txtLevel", "等级: " + OrDash(hall.strLevel));
    SetText(m_pRoot, "txtArea", "地区: " + OrDash(hall.strArea));
    SetText(m_pRoot, "txtTotalCount", "总局数: " + OrDash(hall.strTotalCount));
    SetText(m_pRoot, "txtWeekPlayCount", "本周局数: " + OrDash(hall.strWeekPlayCount));
    // The stored rate is a fraction: 0.256 shows as 25.6%.
    SetText(m_pRoot, "txtWinning", Format("胜率: %.1f%%", hall.dWinning * 100));
    SetText(m_pRoot, "txtMaxWinScore", "最高赢取: " + OrDash(hall.strMaxWinScore));
    SetText(m_pRoot, "txtMaxMultiple", "最大倍数: " + OrDash(hall.strMaxMultiple));
    SetText(m_pRoot, "txtPhone", "手机: " + OrDash(hall.strMobilePhone));
}

// Refills the form from the stored profile on each opening, so edits abandoned earlier do not come
// back.
void UserInfoLayer::openEdit() {
    const UserHallInfo& hall = HallDataManager::getInstance()->getMyHallInfo();
    if (auto* const nick = m_pRoot->findDeep<engine::TextField>("editNickName"))
        nick->setText(g_pszUserNickName);
    if (auto* const phone = m_pRoot->findDeep<engine::TextField>("editPhone"))
        phone->setText(hall.strMobilePhone);
    // Only 1 counts as male; other values select the female box, and saving then sends 0.
    m_bEditGenderMale = hall.nGender == 1;
    if (auto* m = m_pRoot->findDeep<engine::CheckBox>("chkMale")) m->setSelected(m_bEditGenderMale);
    if (auto* f = m_pRoot->findDeep<engine::CheckBox>("chkFemale"))
        f->setSelected(!m_bEditGenderMale);
    showPanel("editPanel", true);
}

void UserInfoLayer::saveProfile() {
    // One request at a time: the pending members hold a single set of values, and a second save
    // would overwrite them before the first answer arrived.
    if (host() == nullptr || hasWaitingCover()) return;
    const std::string nick = field("editNickName");
    const std::string phone = field("editPhone");
    if (nick.empty()) return showTip(kNoNickname);
    // Length and unprintable characters share one message, whose text names both causes.
    if (engine::utf8::length(nick) > kMaxNickChars || !HallTexts::IsPrintable(nick))
        return showTip(kLongNickname);
    // The phone is optional, so it is checked only when something was typed.
    if (!phone.empty() && !HallTexts::IsMobilePhone(phone)) return showTip(kBadPhone);
    // The exact values sent are kept, because onProfileAnswer stores these and not the contents of
    // the fields or of the answer.
    m_strPendingNick = nick;
    m_strPendingPhone = phone;
    m_nPendingGender = m_bEditGenderMale ? 1 : 0;
    showWaitingCover("change_self_info");
    host()->sendChangeSelfInfoMsg(m_nPendingGender, nick, phone);
}

void UserInfoLayer::openSafe() {
    // Clears all four fields, so a password typed earlier is not left in the form when the panel
    // opens again.
    for (const char* name : {"editPassword", "editPassword2", "editEmail", "editSafePhone"})
        if (auto* const input = m_pRoot->findDeep<engine::TextField>(name)) input->setText("");
    showPanel("safePanel", true);
}

void UserInfoLayer::saveSafe() {
    if (host() == nullptr || hasWaitingCover()) return;
    const auto* const first = m_pRoot->findDeep<engine::TextField>("editPassword");
    const auto* const second = m_pRoot->findDeep<engine::TextField>("editPassword2");
    // Passwords are read without the trimming that field does, so leading and trailing spaces
    // count as part of them.
    const std::string password = first != nullptr ? first->text() : "";
    const std::string again = second != nullptr ? second->text() : "";
    const std::string email = field("editEmail");
    const std::string phone = field("editSafePhone");
    const size_t chars = engine::utf8::length(password);
    // Lengths 6 and 16 pass, 5 and 17 do not. A blank password fails here too, so this panel does
    // not send an e-mail or phone on its own.
    if (chars < kMinPasswordChars || chars > kMaxPasswordChars) return showTip(kBadPassword);
    if (password != again) return showTip(kPasswordsDiffer);
    if (!email.empty() && !HallTexts::IsEmail(email)) return showTip(kBadEmail);
    if (!phone.empty() && !HallTexts::IsMobilePhone(phone)) return showTip(kBadPhone);
    // Only the digest is kept, until the service agrees.
    m_strPendingDigest = JUtility::md5(password);
    showWaitingCover("change_safe");
    host()->sendChangeSafeRequest(password, email, phone);
}

// Returns true for the answers this screen uses and false for the rest. The first group carries
// data that is not read from the answer here: refresh redraws from the store, which must hold the
// new values by then.
bool UserInfoLayer::onHallAnswer(const WebAnswer& answer) {
    const std::string& action = answer.action();
    if (action == "get_selfinfo" || action == "get_treasure_info" || action == "change_avatar" ||
        action == "get_vip_info") {
        // Only "get_selfinfo" ends the wait begun in onShowFinished. The other answers in this
        // group may arrive during a save, whose cover has to stay.
        if (action == "get_selfinfo") removeWaitingCover();
        if (action == "get_selfinfo" && !answer.succeeded()) showErrorInfo(answer.info(), kErrorAt);
        refresh();
        return true;
    }
    if (action == "change_self_info") {
        onProfileAnswer(answer);
        return true;
    }
    if (action == "change_safe") {
        onSafeAnswer(answer);
        return true;
    }
    return false;
}

void UserInfoLayer::onProfileAnswer(const WebAnswer& answer) {
    removeWaitingCover();
    // On failure the panel stays open with what was typed, and the stored profile is untouched.
    if (!answer.succeeded()) {
        showErrorInfo(answer.info(), kErrorAt);
        return;
    }
    HallDataManager& store = *HallDataManager::getInstance();
    UserHallInfo& hall = store.getMyHallInfo();
    UserAccountInfo& account = store.getMyAccountInfo();
    // Hall data and account data each hold a nickname and gender, so both copies are changed
    // together.
    hall.strNickName = account.strNickName = m_strPendingNick;
    hall.nGender = account.nGender = m_nPendingGender;
    hall.strMobilePhone = m_strPendingPhone;
    // Must come before refresh, which takes the nickname from this global text and not from the
    // hall data.
    SetHallText(g_pszUserNickName, m_strPendingNick.c_str());
    store.rememberAccount();
    showPanel("editPanel", false);
    refresh();
    showTip(answer.info().empty() ? kSaved : answer.info());
    // The hall asks for the profile again (the answer refreshes this screen).
    if (host() != nullptr) host()->doUpdateUserInfo();
}

void UserInfoLayer::onSafeAnswer(const WebAnswer& answer) {
    removeWaitingCover();
    // The digest is taken out before the result is looked at, so a refused change leaves nothing
    // pending. The clear is needed because a moved-from string has no guaranteed content.
    const std::string digest = std::move(m_strPendingDigest);
    m_strPendingDigest.clear();
    if (!answer.succeeded()) {
        showErrorInfo(answer.info(), kErrorAt);
        return;
    }
    // Every later request proves the player with the new digest.
    HallDataManager& store = *HallDataManager::getInstance();
    // An answer with no pending digest leaves the current password in place instead of blanking
    // it.
    if (!digest.empty()) {
        SetHallText(g_pszUserPassword, digest.c_str());
        store.getMyAccountInfo().strPassword = digest;
        store.rememberAccount();
    }
    showPanel("safePanel", false);
    showTip(answer.info().empty() ? kSaved : answer.info());
}
