#pragma once
// The mailbox: the player's mails in a list, one MailItemLayer each, or the
// no-mail panel with its play button. The hall sends the requests and hands
// back the answers: the list ("get_user_email"), a read or delete state
// ("update_user_email") and a collected attachment ("get_email_attach").
// While a request runs the screen is busy: its cover is shown and taps on
// the mails do nothing. Mails past their end date are not shown.

#include <memory>
#include <vector>

#include "Hall/HallWindow/HallWindow.h"

namespace engine {
class ListView;
}
class MailItemLayer;

class MailScene : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/MailScene.json";
    static constexpr const char* kGoldSound = "System/GetLotsGlod";

    static std::shared_ptr<MailScene> create();
    MailScene();
    const char* kind() const override { return "MailScene"; }

    bool onHallAnswer(const WebAnswer& answer) override;

    // ---- from the hall
    void initMailData();
    // 1 read, 2 deleted.
    void updateMailState(int nMailID, int nKind);
    void getMailAttach(int nMailID, const std::vector<tagPropCell>& props);
    MailItemLayer* getMailItemById(int nMailID) const;

    // An item's tap or button (kinds of MailItemLayer).
    void openOneMail(MailItemLayer& item, int nKind);

    bool isReady() const { return m_bReady; }
    MailItemLayer* openedItem() const { return m_pOpened; }
    const std::vector<MailItemLayer*>& items() const { return m_items; }
    engine::ListView* mailView() const { return m_pMailView; }
    engine::Node* noMailPanel() const { return m_pNoMail; }

protected:
    void onShowFinished() override;

private:
    void busy(const char* action);
    void ready();
    // Replaces the item by a new one in the other form (or the same form when
    // bOpened equals its own) at the same place.
    MailItemLayer* rebuild(MailItemLayer& item, bool bOpened);
    std::shared_ptr<MailItemLayer> makeItem(const MailItemInfo& mail, bool bOpened, int nIndex);
    void showList(bool bAny);

    engine::Node* m_pRoot = nullptr;
    engine::ListView* m_pMailView = nullptr;
    engine::Node* m_pNoMail = nullptr;
    std::vector<MailItemLayer*> m_items;
    MailItemLayer* m_pOpened = nullptr;
    bool m_bReady = false;
};
