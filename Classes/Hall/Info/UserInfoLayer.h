#pragma once
// The player's information: head, nickname, id, gender, VIP, treasure,
// level, area and game figures from "get_selfinfo", with two panels:
// profile editing (nickname, gender, phone; "change_self_info") and account
// security (new password, e-mail, phone; "change_safe"). What the player
// typed is checked first; a change is kept only when the service agrees,
// and a new nickname then shows everywhere the hall shows it.

#include <memory>
#include <string>

#include "Hall/HallWindow/HallWindow.h"

class UserInfoLayer : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/UserInfoLayer.json";
    static constexpr size_t kMaxNickChars = 12;
    static constexpr size_t kMinPasswordChars = 6;
    static constexpr size_t kMaxPasswordChars = 16;
    static constexpr const char* kNoNickname = "昵称不能为空!";
    static constexpr const char* kLongNickname = "昵称最多12个字，且不能含特殊字符!";
    static constexpr const char* kBadPhone = "请输入正确的手机号码!";
    static constexpr const char* kBadPassword = "密码长度为6-16位!";
    static constexpr const char* kPasswordsDiffer = "两次输入的密码不一致!";
    static constexpr const char* kBadEmail = "请输入正确的邮箱!";
    static constexpr const char* kSaved = "修改成功!";

    static std::shared_ptr<UserInfoLayer> create();
    UserInfoLayer();
    const char* kind() const override { return "UserInfoLayer"; }

    bool onHallAnswer(const WebAnswer& answer) override;
    void onHallTreasureChanged() override { refresh(); }

    // Redraws from the hall data.
    void refresh();
    void openEdit();
    void saveProfile();
    void openSafe();
    void saveSafe();

    engine::Node* root() const { return m_pRoot; }

protected:
    void onShowFinished() override;

private:
    void onProfileAnswer(const WebAnswer& answer);
    void onSafeAnswer(const WebAnswer& answer);
    void showPanel(const char* name, bool bShown);
    std::string field(const char* name) const;

    engine::Node* m_pRoot = nullptr;
    // What was sent, kept until the answer says yes.
    std::string m_strPendingNick;
    std::string m_strPendingPhone;
    int m_nPendingGender = 0;
    std::string m_strPendingDigest;
    bool m_bEditGenderMale = true;
};
