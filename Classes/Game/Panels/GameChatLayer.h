#pragma once
// The chat panel: the nine fixed phrases in a list and a free-text line, two
// tabs to switch between them. Sending goes through the table scene and
// closes the panel; a touch outside the panel closes it too. It exists only
// while it is open.

#include <functional>
#include <memory>
#include <string>

#include "Engine/Layer.h"
#include "Engine/Widget.h"

class ITableSceneLink;

// One phrase of the list (750 x 50): sent when the finger lifts less than
// 20 pixels above or below where it came down.
class ChatItem : public engine::Widget {
public:
    static constexpr float kTapTolerance = 20;
    static std::shared_ptr<ChatItem> create(const std::string& phrase,
                                            std::function<void(const std::string&)> send);
    const char* kind() const override { return "ChatItem"; }
    const std::string& phrase() const { return m_phrase; }

protected:
    bool onPress(const engine::Touch& touch) override;
    void onRelease(const engine::Touch& touch, bool inside) override;

private:
    std::string m_phrase;
    std::function<void(const std::string&)> m_send;
};

class GameChatLayer : public engine::Layer {
public:
    static constexpr const char* kLayout = "layout/GameChat.json";
    static constexpr int kTag = 3005;
    static constexpr const char* const kPhrases[9] = {
        "快点吧，我等到花都谢了！", "又断线了，网络怎么这么差啊！",
        "大家好，很高心见到各位！", "各位真是不好意思，我得离开一会！",
        "和你合作真是太愉快了！",   "交个朋友吧，能告诉我你的联系方式吗?",
        "不要吵专心玩游戏！",       "你是美眉还是哥哥啊？",
        "你这牌打的也太好了！"};

    static std::shared_ptr<GameChatLayer> create(ITableSceneLink* pScene);
    const char* kind() const override { return "GameChatLayer"; }

    // Sends a line (not an empty one) and closes the panel.
    void doFixedChatEvent(const std::string& text);
    void showTab(bool bPhrases);

private:
    bool build();
    ITableSceneLink* m_pScene = nullptr;
    engine::Node* m_pRoot = nullptr;
};
