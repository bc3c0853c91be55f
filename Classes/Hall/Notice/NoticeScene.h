#pragma once
// The notices page and the redeem-code page, two tabs of one screen (mode 1
// and mode 2). Notices are the service's notice texts ("get_notice") and the
// timed notices the hall holds, without those not yet begun or already
// ended. A redeem code (letters and digits) goes to the service through the
// exchange action "doExchangeActivationCode"; what it gives arrives with the
// treasure and props the hall then asks for.

#include <memory>
#include <string>

#include "Hall/HallWindow/HallWindow.h"

namespace engine {
class ListView;
}

class NoticeScene : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/NoticeScene.json";
    enum : int { MODE_NOTICES = 1, MODE_REDEEM = 2 };
    static constexpr size_t kMinCodeChars = 4;
    static constexpr size_t kMaxCodeChars = 32;
    static constexpr const char* kBadCode = "请输入正确的兑换码!";
    static constexpr const char* kRedeemed = "兑换成功!";
    static constexpr float kNoticeWidth = 900;

    static std::shared_ptr<NoticeScene> create(int nMode);
    NoticeScene();
    const char* kind() const override { return "NoticeScene"; }

    bool onHallAnswer(const WebAnswer& answer) override;

    void setMode(int nMode);
    int mode() const { return m_nMode; }
    // Lists what the hall holds now.
    void refreshNotices();
    void redeem();

    engine::Node* root() const { return m_pRoot; }
    engine::ListView* noticeList() const { return m_pList; }
    static bool IsRedeemCode(const std::string& code);

protected:
    void onShowFinished() override;

private:
    void askNotices();

    engine::Node* m_pRoot = nullptr;
    engine::ListView* m_pList = nullptr;
    int m_nMode = MODE_NOTICES;
    bool m_bShown = false;
    bool m_bNoticesAsked = false;
};
