#pragma once
// One mail of the mailbox, closed (900 x 160: sender, caption, envelope and
// attachment icons) or opened (900 x 300: also the content, the attachment
// text, the collect and delete buttons). A tap on the item (a touch that
// starts inside its tap area, inside the list's visible part, and ends
// within 19 points of its start vertically) asks to open or close it
// (kind 1); the collect button asks for the attachment (kind 2), the delete
// button to delete the mail (kind 3).

#include <functional>
#include <memory>

#include "Engine/Node.h"
#include "Hall/HallRecords.h"

class MailItemLayer : public engine::Node {
public:
    enum : int { KIND_OPEN = 1, KIND_ATTACH = 2, KIND_DELETE = 3 };
    static constexpr engine::Size kClosedSize{900, 160};
    static constexpr engine::Size kOpenSize{900, 300};
    static constexpr float kTapSlop = 19;
    static constexpr float kContentFontSize = 20;
    static constexpr engine::Color3 kContentColor{0, 83, 178};
    static constexpr float kContentWidth = 680;
    static constexpr const char* kSystemSender = "系统邮件";
    static constexpr const char* kReadPicture = "res/Hall/mail/sprMailRead.png";
    static constexpr const char* kUnreadPicture = "res/Hall/mail/sprMailUnread.png";
    static constexpr const char* kTakenPicture = "res/Hall/mail/sprAttachTaken.png";
    static constexpr const char* kWaitingPicture = "res/Hall/mail/sprAttachWaiting.png";

    using Callback = std::function<void(MailItemLayer& item, int nKind)>;

    static std::shared_ptr<MailItemLayer> create(const MailItemInfo& mail, bool bOpened);
    const char* kind() const override { return "MailItemLayer"; }

    const MailItemInfo& mail() const { return m_mail; }
    bool isOpened() const { return m_bOpened; }
    int index() const { return m_nIndex; }
    void setIndex(const int nIndex) { m_nIndex = nIndex; }
    void setCallback(Callback callback) { m_callback = std::move(callback); }
    // The mail as the store now holds it (read, attachment taken); redraws.
    void setMail(const MailItemInfo& mail);
    engine::Node* root() const { return m_root.get(); }

private:
    void build();
    void refresh();
    void report(int nKind);

    MailItemInfo m_mail;
    bool m_bOpened = false;
    int m_nIndex = 0;
    Callback m_callback;
    engine::NodePtr m_root;
    engine::Vec2 m_touchStart;
    bool m_bTouchInside = false;
};
