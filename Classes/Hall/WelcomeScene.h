#pragma once
// The first screen: the partner's logo (when configured) and the game's own
// splash, then the network check and the web service's check for a newer
// client, which leads to the login screen; without a network the player may
// go straight to the offline room choice. The resource updater's check runs
// first when it is configured: a new resource version leads to its screen.

#include <memory>
#include <string>

#include "Engine/Layer.h"
#include "Global/BaseScene.h"
#include "Global/CURLRequestDelegate.h"
#include "Global/IHostUpdateSink.h"

class QuestionScene;

class WelcomeScene : public engine::Layer,
                     public BaseScene,
                     public CURLRequestDelegate,
                     public IHostUpdateSink {
public:
    static constexpr const char* kLogoConfig = "res/xml/Config_ThirdPartyLogo.json";
    static constexpr const char* kSplash = "res/public/sprIncLogo.png";
    static constexpr float kFadeIn = 2;
    static constexpr float kHold = 1;
    static constexpr const char* kTitle = "温馨提示";
    static constexpr const char* kNoNetwork = "未发现可用网络。";
    static constexpr const char* kCheckFailed = "网络连接失败。";

    static engine::NodePtr scene();
    static std::shared_ptr<WelcomeScene> create();
    WelcomeScene();
    ~WelcomeScene() override;
    const char* kind() const override { return "WelcomeScene"; }

    // The partner logo's picture from the configuration; "" for none.
    static std::string readPartnerLogo();

    void onEnter() override;
    void doNetworkCheck();
    void doCheckUpdate() override;
    void doCancelUpdate() override;
    void doConfirmUpdate(const char* url, bool flag);
    // Listens for a new resource version and asks the updater for it; true
    // when a check is under way (the network check follows its end).
    bool doCheckAssetsUpdate();

    const std::string& partnerLogo() const { return m_strPartnerLogo; }

protected:
    void onWebAnswer(const WebAnswer& answer) override;
    void onWebFailure(const WebFailure& failure) override;

private:
    void showSplash(const std::string& picture, std::function<void()> then);
    void afterSplash();
    void ask(const char* text);
    void onQuestion(QuestionScene* dialog, int answer);
    void removeAssetsListeners();

    std::string m_strPartnerLogo;
    int m_nNewVersionListener = 0;
    int m_nCheckEndListener = 0;
    bool m_bLeaving = false;
};
