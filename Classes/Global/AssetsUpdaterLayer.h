#pragma once
// The resource updater's screen: asks the player whether to download the new
// resources, shows the progress, and leads to the login screen when the
// update is done (or at once when the player declines). A download that is
// running goes on in the background after a cancel.

#include <functional>
#include <memory>
#include <vector>

#include "Engine/EventDispatcher.h"
#include "Engine/Layer.h"

namespace engine {
class Label;
class LoadingBar;
class Menu;
}  // namespace engine

class AssetsUpdaterLayer : public engine::Layer {
public:
    static constexpr const char* kPrompt = "发现新资源，您是否立即更新?";
    static constexpr float kPromptSize = 50;
    static constexpr float kButtonOffset = 180;
    static constexpr float kPromptRaise = 200;
    static constexpr float kBarAboveBottom = 200;

    static engine::NodePtr createScene();
    static std::shared_ptr<AssetsUpdaterLayer> create();
    AssetsUpdaterLayer();
    ~AssetsUpdaterLayer() override;
    const char* kind() const override { return "AssetsUpdaterLayer"; }

    void startDownloadYesCallback(engine::Node* sender);
    void startDownloadCancelCallback(engine::Node* sender);
    void doReplaceWithLoginScene();

    engine::Label* prompt() const { return m_pPrompt; }
    engine::Menu* confirmMenu() const { return m_pConfirm; }
    engine::Menu* cancelMenu() const { return m_pCancel; }
    engine::LoadingBar* bar() const { return m_pBar; }

private:
    void listen(const char* name, std::function<void(const engine::CustomEvent&)> fn);

    engine::Label* m_pPrompt = nullptr;
    engine::Menu* m_pConfirm = nullptr;
    engine::Menu* m_pCancel = nullptr;
    engine::LoadingBar* m_pBar = nullptr;
    std::vector<int> m_listeners;
    bool m_bLeaving = false;
};
