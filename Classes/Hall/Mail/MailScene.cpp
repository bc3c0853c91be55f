/*
 * Shows the mails from HallDataManager as list rows and runs one request at a time for them. Once
 * the window is shown the mail list is requested, and onHallAnswer() routes each answer to the
 * method that updates the rows. busy() and ready() bracket a request, and openOneMail() ignores
 * taps in between. The list view keeps the rows alive; m_items and m_pOpened are plain pointers to
 * them, so each removal or replacement has to update both. A row's index must equal its position
 * in m_items and in the list view.
 */
#include "Hall/Mail/MailScene.h"

#include <algorithm>

#include "Engine/ListView.h"
#include "Global/JUtility.h"
#include "Global/SoundMgr.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallWindow/IHallWindowHost.h"
#include "Hall/Mail/MailItemLayer.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

namespace {

constexpr int kPropGold = 3;
constexpr int kPropDiamond = 4;

// An end date of 0 or less means no end, and the end second itself still counts as valid: with now
// at 1000, 999 is expired and 1000 is not.
bool Expired(const MailItemInfo& mail, const int64_t now) {
    return mail.nOverDate > 0 && mail.nOverDate < now;
}

}  // namespace

std::shared_ptr<MailScene> MailScene::create() {
    auto scene = std::make_shared<MailScene>();
    scene->doShowCurrentLayerAction();
    return scene;
}

MailScene::MailScene() {
    setDim(kCoverAlpha);
    m_pRoot = loadLayout(kLayout);
    m_pMailView = m_pRoot->findDeep<engine::ListView>("mailView");
    m_pNoMail = m_pRoot->findDeep("noMailPanel");
    // Both stay hidden until the answer arrives, so the no-mail panel doesn't appear before the
    // mails are known.
    if (m_pMailView != nullptr) m_pMailView->setVisible(false);
    if (m_pNoMail != nullptr) m_pNoMail->setVisible(false);
    bindClick(m_pRoot, "btnClose", [this] { doHideCurrentLayerAction(); });
    bindClick(m_pRoot, "btnPlayGame", [this] {
        if (host() != nullptr) host()->doGoToPlayGame();
        doHideCurrentLayerAction();
    });
}

void MailScene::onShowFinished() {
    busy("get_user_email");
    if (host() != nullptr)
        host()->sendGetMyEmailListRequest(HallDataManager::getInstance()->getLastMailID());
}

// The cover and m_bReady change together; each path that handles an answer has to reach ready(),
// or the mails stay locked.
void MailScene::busy(const char* const action) {
    showWaitingCover(action);
    m_bReady = false;
}

void MailScene::ready() {
    removeWaitingCover();
    m_bReady = true;
}

bool MailScene::onHallAnswer(const WebAnswer& answer) {
    const std::string& action = answer.action();
    // False leaves the answer to others; the three actions below are claimed whether they
    // succeeded or failed.
    if (action != "get_user_email" && action != "update_user_email" && action != "get_email_attach")
        return false;
    // Rows change on success alone, so a failure needs no undoing: it just unlocks the screen and
    // shows the reason.
    if (!answer.succeeded()) {
        ready();
        showErrorInfo(answer.info(), kErrorAt);
        return true;
    }
    if (action == "get_user_email") {
        // The mails are read from the store and not from the answer, so the store must be up to
        // date before this call.
        initMailData();
    } else if (action == "update_user_email") {
        const MailStateAnswer state = WebAnswers::readMailState(answer);
        updateMailState(state.nMailID, state.nState);
    } else {
        const MailAttachAnswer attach = WebAnswers::readMailAttach(answer);
        getMailAttach(attach.nMailID, attach.props);
    }
    return true;
}

std::shared_ptr<MailItemLayer> MailScene::makeItem(const MailItemInfo& mail, const bool bOpened,
                                                   const int nIndex) {
    auto item = MailItemLayer::create(mail, bOpened);
    item->setIndex(nIndex);
    item->setCallback([this](MailItemLayer& from, const int nKind) { openOneMail(from, nKind); });
    return item;
}

void MailScene::showList(const bool bAny) {
    if (m_pMailView != nullptr) m_pMailView->setVisible(bAny);
    if (m_pNoMail != nullptr) m_pNoMail->setVisible(!bAny);
}

void MailScene::initMailData() {
    // The pointers are dropped before the list lets go of the rows they point to.
    m_items.clear();
    m_pOpened = nullptr;
    if (m_pMailView != nullptr) m_pMailView->removeAllItems();
    const int64_t now = JUtility::getServerNow();
    for (const MailItemInfo& mail : HallDataManager::getInstance()->getMailInfo()) {
        if (Expired(mail, now) || m_pMailView == nullptr) continue;
        // The index counts shown rows, not stored mails: with the second of three mails expired,
        // the first and third get 0 and 1.
        auto item = makeItem(mail, false, static_cast<int>(m_items.size()));
        // A row the list refuses is not recorded, which keeps m_items and the list equally long.
        if (!m_pMailView->pushBack(item)) break;
        m_items.push_back(item.get());
    }
    showList(!m_items.empty());
    ready();
}

// Returns the new row, or null when nothing was replaced. The caller must stop using the old item
// afterwards, as removing it from the list may free it.
MailItemLayer* MailScene::rebuild(MailItemLayer& item, const bool bOpened) {
    const int index = item.index();
    if (m_pMailView == nullptr || index < 0 || index >= static_cast<int>(m_items.size()))
        return nullptr;
    // Built before the removal, because item.mail() refers to data inside the old row.
    auto fresh = makeItem(item.mail(), bOpened, index);
    m_pMailView->removeItem(static_cast<size_t>(index));
    m_pMailView->insert(fresh, static_cast<size_t>(index));
    m_items[static_cast<size_t>(index)] = fresh.get();
    return fresh.get();
}

void MailScene::openOneMail(MailItemLayer& item, const int nKind) {
    if (!m_bReady || host() == nullptr) return;
    // A copy, since rebuild() may free the item while the mail's ID and read flag are still
    // needed.
    const MailItemInfo mail = item.mail();
    switch (nKind) {
        case MailItemLayer::KIND_OPEN: {
            const bool opening = !item.isOpened();
            // At most one mail is open. With row 0 open, a tap on row 2 first replaces row 0 by a
            // closed one, then row 2 by an opened one; replacing in place leaves the indexes
            // valid. A tap on the open row itself skips this and just closes it.
            if (m_pOpened != nullptr && m_pOpened != &item) rebuild(*m_pOpened, false);
            MailItemLayer* const rebuilt = rebuild(item, opening);
            m_pOpened = opening ? rebuilt : nullptr;
            // The read state is sent for an unread mail being opened; closing or reopening a read
            // one sends nothing and the screen stays ready.
            if (opening && !mail.bIsRead) {
                busy("update_user_email");
                host()->sendUpdateEmailStatusRequest(mail.nID, 1);
            }
            break;
        }
        // The row is left as it is until the answer arrives; getMailAttach() then marks the
        // attachment as taken.
        case MailItemLayer::KIND_ATTACH:
            busy("get_email_attach");
            host()->sendGetEmailAttachRequest(mail.nID);
            break;
        case MailItemLayer::KIND_DELETE:
            busy("update_user_email");
            host()->sendUpdateEmailStatusRequest(mail.nID, 2);
            break;
        default:
            break;
    }
}

MailItemLayer* MailScene::getMailItemById(const int nMailID) const {
    const auto found = std::find_if(m_items.begin(), m_items.end(), [nMailID](MailItemLayer* item) {
        return item->mail().nID == nMailID;
    });
    return found == m_items.end() ? nullptr : *found;
}

void MailScene::updateMailState(const int nMailID, const int nKind) {
    MailItemLayer* const item = getMailItemById(nMailID);
    if (item != nullptr && nKind == 1) {
        MailItemInfo mail = item->mail();
        mail.bIsRead = true;
        item->setMail(mail);
    } else if (item != nullptr && nKind == 2) {
        // Read before the removal, which may free the item.
        const int index = item->index();
        if (m_pOpened == item) m_pOpened = nullptr;
        m_items.erase(m_items.begin() + index);
        if (m_pMailView != nullptr) m_pMailView->removeItem(static_cast<size_t>(index));
        // Rows behind the gap move up by one: after row 1 of four is deleted, the former rows 2
        // and 3 become 1 and 2. Without this, rebuild() would replace the wrong row.
        for (size_t i = static_cast<size_t>(index); i < m_items.size(); ++i)
            m_items[i]->setIndex(static_cast<int>(i));
        if (m_items.empty()) showList(false);
    }
    // Also reached when the mail is no longer listed, so the screen unlocks either way.
    ready();
}

void MailScene::getMailAttach(const int nMailID, const std::vector<tagPropCell>& props) {
    MailItemLayer* item = m_pOpened != nullptr && m_pOpened->mail().nID == nMailID
                              ? m_pOpened
                              : getMailItemById(nMailID);
    if (item != nullptr) {
        MailItemInfo mail = item->mail();
        mail.bAttachTaken = true;
        item->setMail(mail);
    }
    ready();
    showTip(PropsText(props, "X%d ") + "!", kErrorAt);
    const bool gold = std::any_of(props.begin(), props.end(), [](const tagPropCell& cell) {
        return cell.nPropID == kPropGold;
    });
    // Gold brings the sound, the coin shower and a new treasure request; diamonds alone bring just
    // the request; other props bring neither.
    const bool treasure = gold || std::any_of(props.begin(), props.end(), [](const tagPropCell& c) {
                              return c.nPropID == kPropDiamond;
                          });
    if (gold) {
        SoundMgr::getInstance()->doPlayEffect(kGoldSound);
        showCoinShower();
    }
    // The service keeps the treasure: the hall asks for it again.
    if (treasure && host() != nullptr) host()->sendGetTreasureMsg();
}
