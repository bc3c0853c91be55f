#pragma once
// The daily sign-in: seven SignRewardItem days from the sign-in reward table,
// marked by the hall's sign-in state (days signed, signed today). Tapping
// today's day signs in ("sign_in"); a player who is not a VIP is first asked
// whether to join the VIP instead. The days' marks change only when the
// service has agreed: the answer updates the hall's state and the screen
// redraws from it, then runs the coin shower and closes.

#include <memory>
#include <vector>

#include "Hall/HallWindow/HallWindow.h"

class QuestionScene;
class SignRewardItem;

class SignInLayer : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/SignInLayer.json";
    static constexpr size_t kDays = 7;
    static constexpr engine::Vec2 kItemAt[kDays] = {{195, 425}, {510, 425}, {825, 425}, {100, 195},
                                                    {375, 195}, {645, 195}, {920, 195}};
    static constexpr const char* kSignedAlready = "您当天已经签过了，不能重复签哦";
    static constexpr const char* kTooEarly = "时间还没到，暂还不能签哦";
    static constexpr const char* kVipQuestionTitle = "购买会员";
    static constexpr const char* kVipQuestionText = "是否加入会员，领取更多奖励！";
    static constexpr const char* kNotVipLine = "加入VIP每周签到可以额外领取价值50元的金币和道具！";
    static constexpr const char* kGoldSound = "System/GetLotsGlod";

    static std::shared_ptr<SignInLayer> create();
    SignInLayer();
    const char* kind() const override { return "SignInLayer"; }

    bool onHallAnswer(const WebAnswer& answer) override;
    void onHallTreasureChanged() override { refreshVipLine(); }

    // Redraws every day from the hall's sign-in state.
    void refreshItems();
    void onRewardClicked(SignRewardItem& item);

    const std::vector<SignRewardItem*>& items() const { return m_items; }

private:
    void refreshVipLine();
    void signIn();
    void onVipAnswer(QuestionScene* dialog, int nAnswer);
    void onSignInAnswer(const WebAnswer& answer);

    engine::Node* m_pRoot = nullptr;
    std::vector<SignRewardItem*> m_items;
};
