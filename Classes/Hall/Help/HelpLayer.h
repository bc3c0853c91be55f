#pragma once
// Help and feedback, two tabs of one screen (mode 1 and mode 2): the
// questions players ask most, with the service phone; and a form that sends
// the player's words and a way to reach them ("feedback").

#include <memory>
#include <string>

#include "Hall/HallWindow/HallWindow.h"

class HelpLayer : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/HelpLayer.json";
    enum : int { MODE_HELP = 1, MODE_FEEDBACK = 2 };
    static constexpr size_t kMaxTextChars = 200;
    static constexpr size_t kMaxContactChars = 30;
    static constexpr const char* kNoText = "请输入反馈内容!";
    static constexpr const char* kBadContact = "联系方式有误，请重新输入!";
    static constexpr const char* kThanks = "感谢您的反馈，我们会尽快处理！";

    static std::shared_ptr<HelpLayer> create(int nMode);
    HelpLayer();
    const char* kind() const override { return "HelpLayer"; }

    bool onHallAnswer(const WebAnswer& answer) override;

    void setMode(int nMode);
    int mode() const { return m_nMode; }
    void submit();
    engine::Node* root() const { return m_pRoot; }
    // The help text, with the service phone.
    static std::string HelpText();

private:
    engine::Node* m_pRoot = nullptr;
    int m_nMode = MODE_HELP;
};
