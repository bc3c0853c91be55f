/*
 * Shows one of two purchase bars, chosen by the player's VIP state while the dialog is built, and
 * passes the order on to the lobby. The constructor loads the layout and calls bind, which wires
 * the buttons; create then stores the listener and starts the show action. Both purchase buttons
 * lead to clickBuy.
 */
#include "Hall/Shop/BuyVipScene.h"

#include "Base/Log.h"
#include "Engine/Button.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Text.h"
#include "Engine/Utf8.h"
#include "Global/SoundMgr.h"
#include "Hall/HallDataManager.h"
#include "Hall/Lobby/LobbyScene.h"

namespace {

void Click() {
    SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
}

}  // namespace

std::shared_ptr<BuyVipScene> BuyVipScene::create(LobbyScene* const listener) {
    auto dialog = std::make_shared<BuyVipScene>();
    // The constructor has already run bind by now, so the button handlers must read m_pListener at
    // the click and not capture its value.
    dialog->m_pListener = listener;
    dialog->doShowCurrentLayerAction();
    return dialog;
}

BuyVipScene::BuyVipScene() {
    setName("BuyVipScene");
    setDim(kDimAlpha);
    std::string error;
    m_root = engine::LayoutLoader::loadOrEmpty(kLayout, {}, &error);
    if (!error.empty()) base::Log::Warn("VIP dialog layout: %s", error.c_str());
    content()->addChild(m_root);
    bind();
}

void BuyVipScene::bind() {
    if (auto* close = m_root->findDeep<engine::Button>("btnClose")) {
        close->setClickHandler([this](engine::Widget&) {
            Click();
            doHideCurrentLayerAction();
        });
    }
    for (const char* name : {"btnJoin", "btnRenew"}) {
        if (auto* button = m_root->findDeep<engine::Button>(name)) {
            button->setClickHandler([this](engine::Widget&) {
                Click();
                clickBuy();
            });
        }
    }
    HallDataManager& store = *HallDataManager::getInstance();
    const bool vip = store.getVipState();
    engine::Node* const join = m_root->findDeep("bottom1");
    engine::Node* const renew = m_root->findDeep("bottom2");
    if (join != nullptr) join->setVisible(!vip);
    if (renew != nullptr) renew->setVisible(vip);
    if (vip) {
        // The end date is cut to its first kDateChars (16) characters; a player without VIP keeps
        // the layout's text, in a bar that is hidden.
        if (auto* date = m_root->findDeep<engine::Text>("txtLastTime"))
            date->setText(
                engine::utf8::prefix(store.getMyAccountInfo().strMemberOverDate, kDateChars));
    }
}

void BuyVipScene::clickBuy() {
    // Without a lobby, or once the dialog is being hidden, a press orders nothing.
    if (m_pListener == nullptr || isHiding()) return;
    m_pListener->doBuyPropByMoneyEvent("LobbyBuy", "LobbyBuy-Vip", 0);
}
