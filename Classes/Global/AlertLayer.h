#pragma once
// The alert and waiting layer every hall screen uses: a message box, a short
// tip or a waiting spinner, added to its parent under tag 9009 (z 100). A new
// one replaces the parent's previous one.

#include <memory>
#include <string>

#include "Engine/Layer.h"

enum enAlertType {
    ALERT_MESSAGE_BOX = 1,  // box with a figure and wrapped text, centre of the screen
    ALERT_SHORT_TIP = 2,    // one line on a strip at a given place, fading in
    ALERT_WAITING = 3,      // spinner at the centre of the screen
};

class AlertLayer : public engine::Layer {
public:
    static constexpr int kZOrder = 100;
    static constexpr const char* kWaitingFrame = "Public/AlertLayer/Ani-Waitting/%d.png";
    static constexpr int kWaitingFrames = 6;
    static constexpr const char* kBoxPicture = "Public/AlertLayer/sprAlertBg.png";
    static constexpr const char* kBoxFigure1 = "Public/AlertLayer/sprAlertAni1.png";
    static constexpr const char* kBoxFigure2 = "Public/AlertLayer/sprAlertAni2.png";
    static constexpr const char* kTipStrip = "Public/AlertLayer/spr9AlertBg.png";

    // Removes the parent's tag 9009 child, then shows the kind asked for;
    // position places the short tip (parent space). Null (and nothing added)
    // for an unknown type or no parent.
    static AlertLayer* show(engine::Node* parent, const std::string& text, int type,
                            engine::Vec2 position = {});

    AlertLayer() = default;
    const char* kind() const override { return "AlertLayer"; }
    int alertType() const { return m_nType; }
    const std::string& text() const { return m_strText; }

private:
    void buildWaiting();
    void buildMessageBox();
    void buildShortTip(engine::Vec2 position);
    engine::Vec2 screenCentre() const;

    int m_nType = 0;
    std::string m_strText;
};
