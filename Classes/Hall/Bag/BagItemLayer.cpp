/*
 * Draws one prop as a card and reports clicks on its two buttons. create makes a hidden card;
 * setPropData looks the prop up in the catalogue and shows the card only if it is known there.
 * Both buttons go through report, which hands the card and the action to the callback.
 */
#include "Hall/Bag/BagItemLayer.h"

#include <algorithm>
#include <string>

#include "Engine/Button.h"
#include "Engine/ImageView.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Text.h"
#include "Global/GameConstantsData.h"
#include "Global/SoundMgr.h"

std::shared_ptr<BagItemLayer> BagItemLayer::create() {
    auto card = std::make_shared<BagItemLayer>();
    card->setSize(kSize);
    card->m_root = engine::LayoutLoader::loadOrEmpty(kLayout);
    card->addChild(card->m_root);
    // The handlers hold a bare pointer: a shared one would let the card own itself through its own
    // buttons and never be freed.
    BagItemLayer* const raw = card.get();
    if (auto* const use = card->m_root->findDeep<engine::Button>("btnUse"))
        use->setClickHandler([raw](engine::Widget&) { raw->report(ACTION_USE); });
    if (auto* const drop = card->m_root->findDeep<engine::Button>("btnGiveUp"))
        drop->setClickHandler([raw](engine::Widget&) { raw->report(ACTION_DISCARD); });
    card->m_root->setVisible(false);
    return card;
}

// Timed props count in hours up to 24 and in whole days from 25, the rest cut off: 24 gives
// "24小时", 47 gives "1天", 48 gives "2天".
std::string BagItemLayer::CountText(const int nPropID, const int nCount) {
    const int count = std::max(0, nCount);
    if (IsTimedProp(nPropID))
        return count < 25 ? std::to_string(count) + "小时" : std::to_string(count / 24) + "天";
    return std::to_string(count);
}

void BagItemLayer::setPropData(const tagPropCell& cell) {
    m_nPropID = cell.nPropID;
    m_nCount = std::max(0, cell.nCount);
    const std::optional<BagPropInfo> info =
        GameConstantsData::getInstance()->getPropItemInfo(cell.nPropID);
    // The id and count are kept even for an unknown prop; only the drawing is skipped.
    m_bEmpty = !info.has_value();
    m_root->setVisible(!m_bEmpty);
    if (m_bEmpty) return;
    engine::Node* const root = m_root.get();
    if (auto* const icon = root->findDeep<engine::ImageView>("goodsIcon"))
        icon->setPicture(info->strGoodsRes);
    if (auto* const name = root->findDeep<engine::Text>("txtGoodName"))
        name->setText(info->strName);
    if (auto* const text = root->findDeep<engine::Text>("txtDes")) {
        text->setFontSize(kDescriptionFontSize);
        text->setText("说明:" + info->strDescription);
    }
    if (auto* const count = root->findDeep<engine::Text>("txtGoodCount"))
        count->setText(CountText(cell.nPropID, m_nCount));
    if (engine::Node* const use = root->findDeep("btnUse")) use->setVisible(info->nCanUse != 0);
    if (engine::Node* const drop = root->findDeep("btnGiveUp"))
        drop->setVisible(info->nCanDiscard != 0);
}

void BagItemLayer::report(const int nAction) {
    SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
    if (!m_callback) return;
    // The callback may lead to the bag being laid out again, which releases this card, so it is
    // held until the call returns. The callback is copied so that replacing m_callback meanwhile
    // does not destroy the function being run.
    const engine::NodePtr hold = weak_from_this().lock();
    const Callback callback = m_callback;
    callback(*this, nAction);
}
