/*
 * Asks for the phone number and a second entry needed to exchange an offer. setPropData stores the
 * offer and fits the second field to its type; confirm checks both entries, hides the dialog and
 * passes them to the callback with the offer's id.
 */
#include "Hall/Exchange/ExchangeInputScene.h"

#include "Engine/Button.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Text.h"
#include "Engine/TextField.h"
#include "Global/SoundMgr.h"
#include "Hall/HallWindow/HallTexts.h"

std::shared_ptr<ExchangeInputScene> ExchangeInputScene::create() {
    auto dialog = std::make_shared<ExchangeInputScene>();
    dialog->doShowCurrentLayerAction();
    return dialog;
}

ExchangeInputScene::ExchangeInputScene() {
    setDim(100);
    engine::NodePtr root = engine::LayoutLoader::loadOrEmpty(kLayout);
    content()->addChild(root);
    engine::Node* const background = root->findDeep("background");
    // Falls back to the layout's root when there is no background, so the lookups below have a
    // node to start from.
    m_pRoot = background != nullptr ? background : root.get();
    m_pMobile = m_pRoot->findDeep<engine::TextField>("mobileInput");
    m_pAddress = m_pRoot->findDeep<engine::TextField>("addressInput");
    if (auto* const close = m_pRoot->findDeep<engine::Button>("btnClose"))
        close->setClickHandler([this](engine::Widget&) {
            SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
            doHideCurrentLayerAction();
        });
    if (auto* const ok = m_pRoot->findDeep<engine::Button>("btnOk"))
        ok->setClickHandler([this](engine::Widget&) {
            SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
            confirm();
        });
}

void ExchangeInputScene::setPropData(const ExchangePropInfo& offer) {
    m_offer = offer;
    // For type 1 the second field takes the phone number again, limited to kPhoneDigits; other
    // types keep the layout's label and field.
    if (offer.nType != 1) return;
    if (auto* const label = m_pRoot->findDeep<engine::Text>("Text_3")) label->setText("手机号码:");
    if (m_pAddress != nullptr) {
        m_pAddress->setPlaceholder("请再次输入手机号码");
        m_pAddress->setMaxLength(kPhoneDigits);
    }
}

void ExchangeInputScene::confirm() {
    // A second press while the dialog is hiding would otherwise run the callback twice.
    if (isHiding()) return;
    // A missing field counts as empty, so without mobileInput the dialog stops at kNoPhone.
    const std::string phone = HallTexts::Trim(m_pMobile != nullptr ? m_pMobile->text() : "");
    const std::string second = HallTexts::Trim(m_pAddress != nullptr ? m_pAddress->text() : "");
    if (phone.empty()) {
        showErrorInfo(kNoPhone, kTipAt);
        return;
    }
    // Both entries are compared after trimming, so spaces around a number make no difference.
    if (m_offer.nType == 1 && second != phone) {
        showErrorInfo(kPhonesDiffer, kTipAt);
        return;
    }
    doHideCurrentLayerAction();
    if (m_callback) m_callback(*this, {m_offer.nID, phone, second});
}
