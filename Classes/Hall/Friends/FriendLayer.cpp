/*
 * Keeps the friend list in the local settings store and asks the hall only for details about a
 * player. Adding and selecting both send a user info request and end in onUserInfo, which adds or
 * refreshes the entry, saves the list and shows the details. m_ePending and m_nAsked remember what
 * was asked, and the waiting cover keeps adding, selecting and viewing a phone number to one
 * request at a time. After loading, each change to m_friends is followed by Save and rebuildList.
 */
#include "Hall/Friends/FriendLayer.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "Base/SettingsStore.h"
#include "Engine/LayoutLoader.h"
#include "Engine/ListView.h"
#include "Engine/Sprite.h"
#include "Engine/Text.h"
#include "Engine/TextField.h"
#include "Engine/TextureCache.h"
#include "Engine/Utf8.h"
#include "Global/JUtility.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/HallWindow/HallTexts.h"
#include "Hall/HallWindow/IHallWindowHost.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

namespace {

// A name kept on one line of the list: no separators, bounded.
std::string StoredName(const std::string& name) {
    std::string clean;
    for (const std::string_view character : engine::utf8::split(name)) {
        // The limit counts bytes but whole characters are added, so a three-byte character that
        // would pass it is left out rather than cut in half.
        if (clean.size() + character.size() > FriendLayer::kMaxNameBytes) break;
        // "a|b" becomes "a b". A line break left in the name would end the record early when Load
        // reads it back.
        const bool separator = character == "|" || character == "\n" || character == "\r";
        clean += separator ? std::string_view(" ") : character;
    }
    return clean;
}

std::string OrDash(const std::string& text) {
    return text.empty() ? "--" : text;
}

}  // namespace

std::shared_ptr<FriendLayer> FriendLayer::create() {
    auto layer = std::make_shared<FriendLayer>();
    layer->doShowCurrentLayerAction();
    return layer;
}

FriendLayer::FriendLayer() {
    setDim(kCoverAlpha);
    m_pRoot = loadLayout(kLayout);
    m_pList = m_pRoot->findDeep<engine::ListView>("friendList");
    bindClick(m_pRoot, "btnClose", [this] { doHideCurrentLayerAction(); });
    bindClick(m_pRoot, "btnAdd", [this] { addFriend(); });
    bindClick(m_pRoot, "btnViewPhone", [this] { viewPhone(); });
    bindClick(m_pRoot, "btnRemove", [this] { removeSelected(); });
    if (engine::Node* const details = m_pRoot->findDeep("detailPanel")) details->setVisible(false);
    m_friends = Load();
    rebuildList();
}

// The user id is part of the key, so accounts on one device keep separate lists.
std::string FriendLayer::StoreKey() {
    return std::string("FriendList_") + g_pszUserID;
}

// Reads one friend per line as id|name: "12345|abc" gives id 12345 with the name abc. Bad or
// repeated lines are skipped, and only accepted entries count towards kMaxFriends.
std::vector<FriendEntry> FriendLayer::Load() {
    std::vector<FriendEntry> friends;
    std::istringstream lines(base::SettingsStore::Shared().GetString(StoreKey(), ""));
    std::string line;
    while (std::getline(lines, line) && friends.size() < kMaxFriends) {
        const size_t bar = line.find('|');
        // Without a bar, find gives npos and substr takes the whole line as the id; the entry then
        // gets an empty name.
        const std::string id = line.substr(0, bar);
        // At most nine digits, so the largest value, 999999999, fits a 32-bit int when atoi reads
        // it.
        if (!HallTexts::IsDigits(id) || id.size() > 9) continue;
        const int userId = std::atoi(id.c_str());
        const bool known =
            std::any_of(friends.begin(), friends.end(),
                        [userId](const FriendEntry& f) { return f.nUserID == userId; });
        if (userId <= 0 || known) continue;
        friends.push_back(
            {userId, bar == std::string::npos ? "" : StoredName(line.substr(bar + 1))});
    }
    return friends;
}

// Overwrites the whole stored list. StoredName is applied again so that no caller can write a name
// that breaks the line format.
void FriendLayer::Save(const std::vector<FriendEntry>& friends) {
    std::string text;
    for (const FriendEntry& entry : friends)
        text += std::to_string(entry.nUserID) + "|" + StoredName(entry.strName) + "\n";
    base::SettingsStore& store = base::SettingsStore::Shared();
    store.SetString(StoreKey(), text);
    store.Flush();
}

void FriendLayer::rebuildList() {
    if (m_pList == nullptr) return;
    m_pList->removeAllItems();
    for (const FriendEntry& entry : m_friends) {
        engine::NodePtr row = engine::LayoutLoader::loadOrEmpty(kRowLayout);
        SetText(row.get(), "txtName", entry.strName.empty() ? "--" : entry.strName);
        SetText(row.get(), "txtID", "ID: " + std::to_string(entry.nUserID));
        if (engine::Node* const mark = row->findDeep("sprSelected"))
            mark->setVisible(entry.nUserID == m_nSelected);
        // The handler keeps the id, not a reference to the entry, because m_friends may change or
        // reallocate while the row exists.
        const int id = entry.nUserID;
        bindClick(row.get(), "btnRow", [this, id] { selectFriend(id); });
        m_pList->pushBack(row);
    }
    SetText(m_pRoot, "txtCount", Format("好友 %zu/%zu", m_friends.size(), kMaxFriends));
    if (engine::Node* const empty = m_pRoot->findDeep("txtNoFriend"))
        empty->setVisible(m_friends.empty());
}

// Checks the input and sends the question; the entry itself is made in onUserInfo once a
// successful answer arrives.
void FriendLayer::addFriend() {
    if (host() == nullptr || hasWaitingCover()) return;
    auto* const input = m_pRoot->findDeep<engine::TextField>("editFriendID");
    const std::string id = HallTexts::Trim(input != nullptr ? input->text() : "");
    // "000" is all digits but reads as 0, which is refused: 0 stands for no selection in
    // m_nSelected.
    if (!HallTexts::IsDigits(id) || id.size() > 9 || std::atoi(id.c_str()) <= 0)
        return showTip(kBadID);
    const int userId = std::atoi(id.c_str());
    if (userId == std::atoi(g_pszUserID)) return showTip(kSelf);
    if (std::any_of(m_friends.begin(), m_friends.end(),
                    [userId](const FriendEntry& f) { return f.nUserID == userId; }))
        return showTip(kAlready);
    if (m_friends.size() >= kMaxFriends) return showTip(kFull);
    m_nAsked = userId;
    m_ePending = Pending::Add;
    showWaitingCover("get_userinfo");
    host()->sendGetUserInfoRequest(userId);
}

void FriendLayer::selectFriend(const int nUserID) {
    if (host() == nullptr || hasWaitingCover()) return;
    m_nSelected = nUserID;
    m_nAsked = nUserID;
    m_ePending = Pending::Details;
    rebuildList();
    showWaitingCover("get_userinfo");
    host()->sendGetUserInfoRequest(nUserID);
}

void FriendLayer::viewPhone() {
    if (host() == nullptr || hasWaitingCover() || m_nSelected == 0) return;
    m_ePending = Pending::Phone;
    showWaitingCover("view_phone");
    host()->sendViewPhoneRequest(m_nSelected);
}

// Works on the local list only and sends no request. The selection is cleared after erase_if,
// whose test reads it, and before rebuildList, which marks the selected row.
void FriendLayer::removeSelected() {
    if (m_nSelected == 0) return;
    std::erase_if(m_friends, [this](const FriendEntry& f) { return f.nUserID == m_nSelected; });
    m_nSelected = 0;
    Save(m_friends);
    if (engine::Node* const details = m_pRoot->findDeep("detailPanel")) details->setVisible(false);
    rebuildList();
}

bool FriendLayer::onHallAnswer(const WebAnswer& answer) {
    const std::string& action = answer.action();
    if (action != "get_userinfo" && action != "view_phone") return false;
    removeWaitingCover();
    // Taken and cleared before any branch, so a failed answer leaves nothing behind for a later
    // one to act on. An answer with no matching request is claimed but changes nothing.
    const Pending pending = m_ePending;
    m_ePending = Pending::None;
    if (!answer.succeeded()) {
        showErrorInfo(answer.info().empty() ? "查无此人" : answer.info(), kErrorAt);
        return true;
    }
    if (action == "view_phone") {
        if (pending == Pending::Phone)
            SetText(m_pRoot, "txtFriendPhone", "手机: " + OrDash(answer.info()));
        return true;
    }
    if (pending == Pending::Add || pending == Pending::Details) onUserInfo(answer);
    return true;
}

void FriendLayer::onUserInfo(const WebAnswer& answer) {
    const UserInfoAnswer user = WebAnswers::readUserInfo(answer);
    // The entry is made or refreshed under the id that was asked for. Which of the two happens
    // depends on whether that id is in the list, not on the pending kind.
    const int id = m_nAsked;
    auto found = std::find_if(m_friends.begin(), m_friends.end(),
                              [id](const FriendEntry& f) { return f.nUserID == id; });
    if (found == m_friends.end()) {
        if (m_friends.size() >= kMaxFriends) return;
        m_friends.push_back({id, StoredName(user.strNickName)});
        showTip(kAdded);
        if (auto* const input = m_pRoot->findDeep<engine::TextField>("editFriendID"))
            input->setText("");
    } else {
        found->strName = StoredName(user.strNickName);
    }
    Save(m_friends);
    // Must come before the calls below: rebuildList marks this row, showDetails prints this id,
    // and onHallAvatar drops pictures for any other.
    m_nSelected = id;
    rebuildList();
    showDetails(user);
    // showDetails has already put up the picture for nFaceID; a custom one is fetched only when
    // its version is not 0, and replaces it on arrival.
    if (user.nCustomFaceVer != 0) HallDataManager::getInstance()->sendGetUserAvatar(id);
}

void FriendLayer::showDetails(const UserInfoAnswer& user) {
    engine::Node* const details = m_pRoot->findDeep("detailPanel");
    if (details == nullptr) return;
    details->setVisible(true);
    ShowPicture(details->findDeep("sprFriendHead"), JUtility::getAvatarTexure(user.nFaceID), 130);
    ShowPicture(details->findDeep("sprFriendGender"), JUtility::getGenderTexture(user.nGender), 0);
    SetText(details, "txtFriendName", user.strNickName);
    SetText(details, "txtFriendID", "ID: " + std::to_string(m_nSelected));
    SetText(details, "txtFriendVip", user.nMemberOrder == 1 ? "VIP会员" : "普通玩家");
    SetText(details, "txtFriendLevel", "等级: " + OrDash(user.strLevel));
    SetText(details, "txtFriendArea", "地区: " + OrDash(user.strArea));
    SetText(details, "txtFriendScore", "金币: " + OrDash(user.strScore));
    SetText(details, "txtFriendGames", "总局数: " + OrDash(user.strTotalCount));
    SetText(details, "txtFriendMultiple", "最大倍数: " + OrDash(user.strMaxMultiple));
    SetText(details, "txtFriendCharm", "魅力: " + OrDash(user.strLoveliness));
    // Resets the line so that the previous friend's number does not stay under the new name; the
    // answer to viewPhone fills it in.
    SetText(details, "txtFriendPhone", "手机: 点击查看");
}

void FriendLayer::onHallAvatar(const int nUserId, const unsigned char* const pBytes,
                               const long nLength) {
    // The picture comes some time after the request, when another friend may be selected; one for
    // a different id is dropped, as is empty data.
    if (nUserId != m_nSelected || pBytes == nullptr || nLength <= 0) return;
    // The vector takes its own copy of the bytes, and the key holds the user id, as in
    // "avatar/12345", so players do not share an entry.
    engine::TexturePtr picture = engine::TextureCache::shared().addFromBytes(
        "avatar/" + std::to_string(nUserId), std::vector<uint8_t>(pBytes, pBytes + nLength));
    if (engine::Node* const details = m_pRoot->findDeep("detailPanel"))
        ShowPicture(details->findDeep("sprFriendHead"), picture, 130);
}
