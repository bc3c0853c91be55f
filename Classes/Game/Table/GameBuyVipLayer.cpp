/*
 * Shows either the join or the renew part of a VIP dialog, going by the state that HallDataManager
 * holds when build() runs. Both buttons share one handler that passes the purchase to the scene
 * and leaves the dialog open; the close button removes it. Nothing is read again later, so a
 * changed state or end date appears only in a newly created dialog.
 */
#include "Game/Table/GameBuyVipLayer.h"

#include "Base/Log.h"
#include "Engine/CallbackRegistry.h"
#include "Engine/Label.h"
#include "Engine/LayoutLoader.h"
#include "Game/Sound/TableSound.h"
#include "Game/Table/ITableSceneLink.h"
#include "Hall/HallDataManager.h"

std::shared_ptr<GameBuyVipLayer> GameBuyVipLayer::create(ITableSceneLink* const pScene) {
    auto layer = std::make_shared<GameBuyVipLayer>();
    layer->m_pScene = pScene;
    layer->build();
    return layer;
}

bool GameBuyVipLayer::build() {
    setName("GameBuyVipLayer");
    setBlocksTouches(true);
    const auto buy = [this](engine::Node&) {
        TableSound::effect("System/ButtonClick");
        if (m_pScene != nullptr)
            m_pScene->doBuyPropByMoneyEvent("LobbyBuy", "LobbyBuy-Vip", 1, true);
    };
    engine::CallbackRegistry callbacks;
    callbacks.onClick("onBuyVipJoin", buy)
        .onClick("onBuyVipRenew", buy)
        .onClick("onBuyVipClose", [this](engine::Node&) {
            TableSound::effect("System/ButtonClick");
            removeFromParent();
        });
    std::string error;
    engine::NodePtr root = engine::LayoutLoader::loadOrEmpty(kLayout, callbacks, &error);
    if (!error.empty()) base::Log::Warn("VIP dialog layout: %s", error.c_str());
    addChild(root);
    HallDataManager* const hall = HallDataManager::getInstance();
    const bool vip = hall->getVipState();
    if (engine::Node* join = root->findDeep("bottom1")) join->setVisible(!vip);
    if (engine::Node* renew = root->findDeep("bottom2")) renew->setVisible(vip);
    if (auto* last = root->findDeep<engine::Label>("txtLastTime")) {
        const std::string& date = hall->getMyAccountInfo().strMemberOverDate;
        // Keeps at most 16 characters: a text of the form YYYY-MM-DD hh:mm:ss loses its seconds,
        // while a shorter or empty one is taken whole.
        last->setText("到期时间：" + date.substr(0, 16));
    }
    return true;
}
