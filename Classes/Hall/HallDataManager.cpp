/*
 * Turns successful web answers into the records and global texts that the hall reads, and runs the
 * few operations that change those records later. readAnswer() picks a reader by the action name
 * and passes its result to an apply method, which either replaces a record or merges into it. Some
 * values live twice, in a record and in a global text, so the apply methods write both. Props and
 * mails are merged through addOneProp() and addOneMail(), which keep one entry per id and respect
 * the list limit. Avatar downloads run beside this path: onAvatarAnswer() hands the picture to the
 * running screen and stores nothing itself.
 */
#include "Hall/HallDataManager.h"

#include <algorithm>
#include <charconv>

#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Engine/Director.h"
#include "Engine/TextureCache.h"
#include "Global/BaseScene.h"
#include "Global/JUtility.h"
#include "Global/SceneTags.h"
#include "Hall/HallGlobals.h"
#include "Hall/Web/HttpReq.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

namespace {

constexpr const char* kSelfAvatarKey = "avatar/self";

int64_t Now() {
    return base::Clock::UnixTime();
}

// Takes 64 bits so that a caller can add two int counts first and clamp afterwards without
// overflow.
int ClampCount(const int64_t count) {
    return static_cast<int>(std::clamp<int64_t>(count, 0, WebLimits::kMaxPropCount));
}

// A decimal counter of an answer's text; 0 when it is none.
int64_t ParseCount(const std::string& text) {
    // Reading stops at the first character that is not a digit, so "250.75" gives 250. A leading
    // blank or plus sign gives 0, and so does a number too large for 64 bits.
    int64_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && stop != text.data() ? value : 0;
}

// Keeps the first entries and cuts the tail; a shorter list is left as it is.
template <typename T>
void Bounded(std::vector<T>& list) {
    if (list.size() > WebLimits::kMaxListItems) list.resize(WebLimits::kMaxListItems);
}

}  // namespace

HallDataManager::HallDataManager() : m_lCreateTime(Now()) {}

HallDataManager* HallDataManager::getInstance() {
    // Created on first use and never deleted, so no destructor runs at process exit while other
    // code may still hold the pointer.
    static HallDataManager* const instance = new HallDataManager;
    return instance;
}

void HallDataManager::reset() {
    // Avatar downloads carry this token's guard as their owner, so those started before the reset
    // are revoked along with the records. The global texts written by the apply methods are not
    // touched here.
    m_life.revoke();
    m_strServerIP.clear();
    m_strServerPort.clear();
    m_nMaxNotice = 0;
    m_nMaxBroadcast = 0;
    m_lCreateTime = Now();
    m_lLastArenaRankTime = 0;
    m_account = {};
    m_hall = {};
    m_customAvatar.reset();
    m_broadcastTexts.clear();
    m_noticeTexts.clear();
    m_treasure = {};
    m_sign = {};
    m_props.clear();
    m_rooms.clear();
    m_currentRoom = {};
    m_arenaRooms.clear();
    m_arena = {};
    m_arenaResult = {};
    m_mails.clear();
    m_rollBroadcasts.clear();
    m_rollMyBroadcasts.clear();
    m_rollNotices.clear();
    m_activities.clear();
}

// --- reading answers

bool HallDataManager::readAnswer(const WebAnswer& answer) {
    // Leaves before any reader runs, so a refused answer cannot overwrite a record with empty
    // values.
    if (!answer.succeeded()) return false;
    const std::string& action = answer.action();
    using namespace WebAnswers;
    if (isLoginAction(action)) {
        applyLogin(readLogin(answer));
    } else if (action == "get_selfinfo") {
        applySelfInfo(readSelfInfo(answer));
    } else if (action == "get_treasure_info") {
        applyTreasure(readTreasure(answer));
    } else if (action == "get_vip_info") {
        applyVipInfo(readVipInfo(answer));
    } else if (action == "get_sign_info") {
        applySignInfo(readSignInfo(answer));
    } else if (action == "sign_in") {
        applySignIn(readSignIn(answer));
    } else if (action == "gift_bag_info") {
        // Written straight into the hall record; applySelfInfo() takes care to carry it over.
        m_hall.nGiftBagFlag = readGiftBagFlag(answer);
    } else if (action == "get_tips") {
        m_broadcastTexts = readTexts(answer);
    } else if (action == "get_notice") {
        m_noticeTexts = readTexts(answer);
    } else if (action == "getnote") {
        applyNote(readNote(answer));
    } else if (action == "user_prop_count") {
        applyPropCount(readPropCount(answer, JUtility::getServerNow()));
    } else if (action == "useprop") {
        applyUseProp(readUseProp(answer));
    } else if (action == "discardprop") {
        removeOneProp(readDiscardProp(answer));
    } else if (action == "get_user_email") {
        applyMails(readMails(answer));
    } else if (action == "update_user_email") {
        const MailStateAnswer state = readMailState(answer);
        updateMailState(state.nMailID, state.nState);
    } else if (action == "get_email_attach") {
        applyMailAttach(readMailAttach(answer));
    } else if (action == "get_servers") {
        applyServers(readServers(answer));
    } else if (action == "get_match_list") {
        applyMatchList(readMatchList(answer));
    } else if (action == "get_server_ip") {
        // Only this action also stores the address in the members. After the quick start and match
        // actions below, getGameSeverIp() still returns the address held before, while the globals
        // have the new one.
        applyServerAddress(readServerAddress(answer), true);
    } else if (action == "quick_start_game" || action == "continue_match") {
        applyServerAddress(readServerAddress(answer), false);
    } else if (action == "join_match") {
        applyJoinMatch(readJoinMatch(answer));
    } else if (action == "get_running_match") {
        applyRunningMatch(readRunningMatch(answer));
    } else if (action == "finish_match") {
        applyFinishMatch(readFinishMatch(answer));
    } else {
        // An action the store does not keep gives the same false as a refused answer, so the
        // result alone does not tell the two apart.
        return false;
    }
    return true;
}

void HallDataManager::applyLogin(const LoginAnswer& login) {
    m_account = login.account;
    // The account is replaced whole, but an answer without activities keeps the windows already
    // held.
    if (!login.activities.empty()) {
        m_activities = login.activities;
        Bounded(m_activities);
    }
    // An answer without the field keeps the earlier address; one whose text does not start with
    // either prefix clears it.
    if (login.bHasAvatarUrl) {
        // Pictures come only from a web address.
        const std::string& url = login.strAvatarUrl;
        const bool web = url.starts_with("http://") || url.starts_with("https://");
        g_strCustomAvatarUrl = web ? url : std::string();
    }
    SetHallText(g_pszAvatarID, std::to_string(m_account.nFaceID).c_str());
    SetHallText(g_pszUserID, m_account.strUserID.c_str());
    SetHallText(g_pszUserAccount, m_account.strAccount.c_str());
    SetHallText(g_pszUserNickName, m_account.strNickName.c_str());
    SetHallText(g_pszUserPassword, m_account.strPassword.c_str());
    SetHallText(g_pszUserGold, m_account.strScore.c_str());
    // What the login answer says of the treasure stands until the treasure
    // answer comes: a sign-in reward before it adds to the real gold.
    m_treasure.lGold = ParseCount(m_account.strScore);
    m_treasure.lDiamond = ParseCount(m_account.strDiamond);
    m_treasure.lSpinTicket = ParseCount(m_account.strSpinTicket);
}

// The account, password and nickname texts come from the globals, gender and face id from the
// account record, so applyLogin() has to fill both before this is called. The result is that of
// the flush, not of the single writes.
bool HallDataManager::rememberAccount() const {
    base::SettingsStore& store = base::SettingsStore::Shared();
    store.SetString("UserAccount", g_pszUserAccount);
    store.SetString("UserPassword", g_pszUserPassword);
    store.SetString("UserNickname", g_pszUserNickName);
    store.SetInt("UserGender", m_account.nGender);
    store.SetInt("UserAvatarID", m_account.nFaceID);
    return store.Flush();
}

// The profile replaces the whole hall record; without the saved copy, a flag read earlier from
// "gift_bag_info" would be lost.
void HallDataManager::applySelfInfo(const UserHallInfo& hall) {
    const int giftBag = m_hall.nGiftBagFlag;  // not part of the profile answer
    m_hall = hall;
    m_hall.nGiftBagFlag = giftBag;
}

// The global is a copy of the treasure's gold. applyTreasure() and applySignIn() call this after
// changing lGold; applyLogin() writes the answer's own text instead.
void HallDataManager::rewriteGoldText() {
    SetHallText(g_pszUserGold, std::to_string(m_treasure.lGold).c_str());
}

void HallDataManager::applyTreasure(const TreasureInfo& treasure) {
    m_treasure = treasure;
    rewriteGoldText();
    SetHallText(g_pszUserCostTicket, std::to_string(m_treasure.lCostTicket).c_str());
    SetHallText(g_pszUserSpinTicket, std::to_string(m_treasure.lSpinTicket).c_str());
}

void HallDataManager::applyVipInfo(const VipAnswer& vip) {
    // The record keeps the order as it came and only the global text is limited: an order of 12
    // stays 12 here but is written as "0".
    m_account.nMemberOrder = vip.nMemberOrder;
    m_account.strMemberOverDate = vip.strMemberOverDate;
    // One digit: any order outside 0-9 is not a VIP order the hall knows.
    const int order = vip.nMemberOrder >= 0 && vip.nMemberOrder <= 9 ? vip.nMemberOrder : 0;
    SetHallText(g_pszMemberOrder, std::to_string(order).c_str());
}

void HallDataManager::applySignInfo(const SignInfo& sign) {
    m_sign = sign;
}

void HallDataManager::applySignIn(const SignInAnswer& signIn) {
    // A count of 0 or less leaves the held one: with 4 held, an answer of 0 keeps 4 and an answer
    // of 5 sets 5.
    if (signIn.nSignCount > 0) m_sign.nSignCount = signIn.nSignCount;
    m_sign.bSignedToday = true;
    if (signIn.nGold > 0) {
        // With 1000 held and 200 given, the gold becomes 1200 and the text is rewritten to match.
        // The saturating sum stops at the type's limit instead of wrapping.
        m_treasure.lGold = SaturatingAdd(m_treasure.lGold, signIn.nGold);
        rewriteGoldText();
    }
    if (signIn.nPropID > 0 && signIn.nPropCount > 0) addOneProp(signIn.nPropID, signIn.nPropCount);
}

void HallDataManager::applyNote(const NoteAnswer& note) {
    // The highest ids seen: an answer that leaves them out does not restart the notes.
    m_nMaxNotice = std::max(m_nMaxNotice, note.nMaxNotice);
    m_nMaxBroadcast = std::max(m_nMaxBroadcast, note.nMaxBroadcast);
    const int64_t now = Now();
    for (const NoticeInfo& notice : note.notices) {
        // An end time of 0 or less means the notice has no end.
        const bool expired = notice.lEndTime > 0 && notice.lEndTime < now;
        // A repeat count below 1 allows no showing, so such a notice would only take up room. Once
        // the list is full, further notices of the answer are skipped.
        if (notice.nRepeat >= 1 && !expired && m_rollNotices.size() < WebLimits::kMaxListItems)
            m_rollNotices.push_back(notice);
    }
    // Notices are appended to those still waiting, but a new broadcast list replaces what is left
    // of the old one. An empty list changes nothing.
    if (!note.broadcasts.empty()) m_rollBroadcasts = note.broadcasts;
    if (!note.myBroadcasts.empty()) m_rollMyBroadcasts = note.myBroadcasts;
}

void HallDataManager::applyPropCount(const std::vector<tagPropCell>& props) {
    // The answer is the full stock, so the old cells go first. Adding through addOneProp() joins
    // repeated ids, 3 and 2 of one id giving a single cell of 5, and leaves out counts of 0.
    m_props.clear();
    for (const tagPropCell& cell : props) addOneProp(cell.nPropID, cell.nCount);
}

void HallDataManager::applyUseProp(const UsePropAnswer& use) {
    // The used props are taken away first, which can free a cell in a full list for a prop that
    // the use gives.
    useOneProp(use.nPropID, use.nUsed);
    for (const tagPropCell& cell : use.added) addOneProp(cell.nPropID, cell.nCount);
}

void HallDataManager::applyMails(std::vector<MailItemInfo> mails) {
    // Merges by id: mails already held but absent from this answer stay in the list.
    for (MailItemInfo& mail : mails) addOneMail(std::move(mail));
}

void HallDataManager::applyMailAttach(const MailAttachAnswer& attach) {
    for (const tagPropCell& cell : attach.props) addOneProp(cell.nPropID, cell.nCount);
    // State 3 marks the attachment as taken and leaves the read flag alone. If the mail is no
    // longer held, this does nothing, but the props above have still been added.
    updateMailState(attach.nMailID, 3);
}

void HallDataManager::applyServers(const std::vector<GameRoomInfo>& rooms) {
    // Replaces the list, so an empty answer leaves no rooms; whatever exceeds the limit is cut
    // from the end.
    m_rooms = rooms;
    if (m_rooms.size() > WebLimits::kMaxRooms) m_rooms.resize(WebLimits::kMaxRooms);
}

void HallDataManager::applyMatchList(const std::vector<ArenaRoomInfo>& rooms) {
    m_arenaRooms = rooms;
    if (m_arenaRooms.size() > WebLimits::kMaxRooms) m_arenaRooms.resize(WebLimits::kMaxRooms);
}

void HallDataManager::applyServerAddress(const ServerAddressAnswer& address,
                                         const bool keepAddress) {
    SetHallText(g_pszIP, address.strIP.c_str());
    SetHallText(g_pszPort, address.strPort.c_str());
    g_nMinEnterScore = address.nMinScore;
    g_nMaxEnterScore = address.nMaxScore;
    g_nCurrentRoomType = address.nRoomType;
    g_nCurrentServerType = address.nServerType;
    g_nCurrentGameKind = address.nGameKind;
    if (keepAddress) {
        // Copied from the globals just written rather than from the answer, so the members hold
        // the same text as the globals.
        m_strServerIP = g_pszIP;
        m_strServerPort = g_pszPort;
    }
}

void HallDataManager::applyJoinMatch(const JoinMatchAnswer& join) {
    // The address members are left alone here. Of the arena state only the five fields below are
    // set, whereas applyRunningMatch() replaces the whole record.
    applyServerAddress(join.address, false);
    m_arena.nStamina = join.nStamina;
    m_arena.nMatchID = join.nMatchID;
    m_arena.nLeftTime = join.nMatchLeftTime;
    m_arena.nScore = 0;
    m_arena.nPlayCount = 0;
}

void HallDataManager::applyRunningMatch(const ArenaState& state) {
    m_arena = state;
}

void HallDataManager::applyFinishMatch(const ArenaResult& result) {
    m_arenaResult = result;
}

const ArenaRoomInfo* HallDataManager::getArenaRoomInfoByID(const int nID) const {
    const auto found = std::find_if(m_arenaRooms.begin(), m_arenaRooms.end(),
                                    [&](const ArenaRoomInfo& room) { return room.nID == nID; });
    // The pointer leads into m_arenaRooms, so it must not be kept past the next applyMatchList()
    // or reset(). An unknown id gives null.
    return found == m_arenaRooms.end() ? nullptr : &*found;
}

// --- props

int HallDataManager::getPropCountById(const int nPropID) const {
    // addOneProp() keeps one cell per id, so the first match is the whole count.
    for (const tagPropCell& cell : m_props)
        if (cell.nPropID == nPropID) return cell.nCount;
    return 0;
}

void HallDataManager::addOneProp(const int nPropID, const int nCount) {
    // A negative count is ignored rather than subtracted; taking away is left to useOneProp().
    if (nCount <= 0) return;
    for (tagPropCell& cell : m_props) {
        if (cell.nPropID == nPropID) {
            // The sum is made in 64 bits because two large int counts could overflow before the
            // clamp sees them.
            cell.nCount = ClampCount(int64_t{cell.nCount} + nCount);
            return;
        }
    }
    // A full list turns away new ids only; cells already held can still grow through the loop
    // above.
    if (m_props.size() < WebLimits::kMaxListItems) m_props.push_back({nPropID, ClampCount(nCount)});
}

void HallDataManager::useOneProp(const int nPropID, const int nCount) {
    if (nCount <= 0) return;
    const auto found = std::find_if(m_props.begin(), m_props.end(), [&](const tagPropCell& cell) {
        return cell.nPropID == nPropID;
    });
    if (found == m_props.end()) return;
    // With 3 held, using 2 leaves 1, while using 3 or 5 removes the cell, so the subtraction below
    // cannot reach 0 or less.
    if (found->nCount <= nCount) {
        m_props.erase(found);
    } else {
        found->nCount -= nCount;
    }
}

// Drops the whole cell whatever its count, unlike useOneProp(); an id that is not held is ignored.
void HallDataManager::removeOneProp(const int nPropID) {
    const auto found = std::find_if(m_props.begin(), m_props.end(), [&](const tagPropCell& cell) {
        return cell.nPropID == nPropID;
    });
    if (found != m_props.end()) m_props.erase(found);
}

// --- mail

void HallDataManager::addOneMail(MailItemInfo mail) {
    for (MailItemInfo& held : m_mails) {
        if (held.nID == mail.nID) {
            // The whole mail is replaced, so its read and taken marks are those of the new copy,
            // while its place in the list stays.
            held = std::move(mail);
            return;
        }
    }
    // When the list is full a new mail is dropped, but a held one can still be updated by the loop
    // above.
    if (m_mails.size() < WebLimits::kMaxListItems) m_mails.push_back(std::move(mail));
}

void HallDataManager::updateMailState(const int nMailID, const int nState) {
    const auto found = std::find_if(m_mails.begin(), m_mails.end(),
                                    [&](const MailItemInfo& mail) { return mail.nID == nMailID; });
    if (found == m_mails.end()) return;
    switch (nState) {
        case 1:
            found->bIsRead = true;
            break;
        case 2:
            // The erase invalidates found and shifts the mails behind it, so nothing after the
            // switch may use the iterator.
            m_mails.erase(found);
            break;
        case 3:
            found->bAttachTaken = true;
            break;
        default:
            break;
    }
}

bool HallDataManager::hasUnreadMail() const {
    // A mail past its end date is no longer shown, so it is not waiting either.
    const int64_t now = JUtility::getServerNow();
    return std::any_of(m_mails.begin(), m_mails.end(), [now](const MailItemInfo& mail) {
        // An end date of 0 or less means no end. A mail ending at 1000 still counts at 1000 and no
        // longer at 1001. The time compared is getServerNow(), not the Now() used for the banner.
        return !mail.bIsRead && !(mail.nOverDate > 0 && mail.nOverDate < now);
    });
}

// Looks at each mail because the list is in order of arrival, not of id; an empty list gives 0.
int HallDataManager::getLastMailID() const {
    int last = 0;
    for (const MailItemInfo& mail : m_mails) last = std::max(last, mail.nID);
    return last;
}

// --- banner and activities

std::string HallDataManager::getOneBroadcast() {
    // A player's own broadcast is taken out as it is returned, so it is shown once and delays
    // notices and general broadcasts until this list is empty.
    if (!m_rollMyBroadcasts.empty()) {
        std::string text = std::move(m_rollMyBroadcasts.front());
        m_rollMyBroadcasts.erase(m_rollMyBroadcasts.begin());
        return text;
    }
    const int64_t now = Now();
    // A notice past its end is never shown again.
    std::erase_if(m_rollNotices, [now](const NoticeInfo& notice) {
        return notice.lEndTime > 0 && notice.lEndTime < now;
    });
    for (auto it = m_rollNotices.begin(); it != m_rollNotices.end(); ++it) {
        // A notice waits its interval even before the first showing. With start 1000, interval 60
        // and 3 repeats it is due at 1060; shown then, it restarts from 1060 and is due again at
        // 1120.
        if (now >= it->lStartTime + it->nSpaceTime && it->nShown < it->nRepeat) {
            NoticeInfo notice = std::move(*it);
            // The notice is moved out before its slot is erased. Erasing and appending inside the
            // loop work only because the function returns before the iterator is used again.
            m_rollNotices.erase(it);
            std::string text = notice.strText;
            // Goes on with the example: after the first and second showing the notice returns with
            // nShown 1 and 2; at the third, 2 + 1 < 3 fails and it is gone.
            if (notice.nShown + 1 < notice.nRepeat) {
                notice.lStartTime = now;
                ++notice.nShown;
                // Put at the back, so other due notices get their turn before it repeats.
                m_rollNotices.push_back(std::move(notice));
            }
            return text;
        }
    }
    if (!m_rollBroadcasts.empty()) {
        std::string text = std::move(m_rollBroadcasts.front());
        m_rollBroadcasts.erase(m_rollBroadcasts.begin());
        return text;
    }
    return {};
}

const std::vector<ActivityWindow>& HallDataManager::getActivityOnInfo() {
    const int64_t now = Now();
    // Both ends belong to the window: one from 100 to 200 is kept at 100 and at 200. Removed
    // windows come back only through applyLogin(). The returned reference is the member list
    // itself, so a later call can shrink it.
    std::erase_if(m_activities, [now](const ActivityWindow& window) {
        return window.lEnd < now || window.lStart > now;
    });
    return m_activities;
}

bool HallDataManager::isExistActivity(const int nID) {
    // Goes through the pruning getter, so a match is a window open now; this is also why the
    // method is not const.
    const auto& windows = getActivityOnInfo();
    return std::any_of(windows.begin(), windows.end(),
                       [nID](const ActivityWindow& window) { return window.nID == nID; });
}

// --- avatars

engine::TexturePtr HallDataManager::getUserAvatar() const {
    // Both are needed: the account may name a custom picture whose download has not been stored
    // yet, and until then the built-in one is shown.
    if (m_account.nCustomFaceVer != 0 && m_customAvatar) return m_customAvatar;
    return JUtility::getAvatarTexure(m_hall.nFaceID);
}

bool HallDataManager::setUserAvatar(const unsigned char* const pBytes, const long nLength) {
    // Checked before the vector is built, since a negative length would give an invalid range.
    if (pBytes == nullptr || nLength <= 0) return false;
    engine::TexturePtr texture = engine::TextureCache::shared().addFromBytes(
        kSelfAvatarKey, std::vector<uint8_t>(pBytes, pBytes + nLength));
    // Bytes that give no texture leave the earlier custom avatar in place.
    if (!texture) return false;
    m_customAvatar = std::move(texture);
    return true;
}

uint64_t HallDataManager::sendGetUserAvatar(const int nUserID) {
    HttpReq::Target target;
    // The callback captures this, so the request is tied to m_life, the token that reset()
    // revokes.
    target.owner = m_life.guard();
    target.done = [this](engine::HttpClient*, const engine::HttpResponse& response) {
        onAvatarAnswer(response);
    };
    return HttpReq::sendGetAvatarRequest(target, g_strCustomAvatarUrl, nUserID);
}

void HallDataManager::onAvatarAnswer(const engine::HttpResponse& response) {
    engine::Node* const scene = engine::Director::instance().runningScene();
    if (scene == nullptr) return;
    const int tag = scene->tag();
    // The download may finish after a scene change, so the target is looked up now rather than
    // remembered at the request. The screen is a child of the scene bearing the scene's own tag.
    if (tag != kTagLobbyScene && tag != kTagGameTableScene) return;
    auto* const screen = dynamic_cast<BaseScene*>(scene->childByTag(tag));
    if (screen == nullptr) return;
    // Only a real picture reaches the screen; it stays in the texture cache.
    int userId = 0;
    const engine::TexturePtr picture = HttpReq::AcceptAvatar(response, userId);
    if (!picture || !picture->bytes) return;
    // The screen gets a copy, not the cached picture's bytes. It is freed when this function
    // returns, so the receiver must copy whatever it wants to keep.
    std::vector<unsigned char> copy(*picture->bytes);
    screen->onAvatarRequestCompleted(true, userId, copy.data(), static_cast<long>(copy.size()));
}
