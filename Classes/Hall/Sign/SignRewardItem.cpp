/*
 * Builds one day card from a reward row and turns taps on it into a callback. create fills in the
 * fixed content once; setState later switches the marks and decides whether tapped lets a tap
 * through. Layout nodes are looked up by name, and a missing one is skipped.
 */
#include "Hall/Sign/SignRewardItem.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Engine/ImageView.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Text.h"
#include "Engine/Widget.h"
#include "Global/SoundMgr.h"

std::shared_ptr<SignRewardItem> SignRewardItem::create(const SignRewardItemData& row) {
    auto item = std::make_shared<SignRewardItem>();
    item->m_row = row;
    item->m_root = engine::LayoutLoader::loadOrEmpty(kLayout);
    item->setSize(item->m_root->size());
    item->setAnchor({0.5f, 0.5f});
    item->addChild(item->m_root);
    engine::Node* const root = item->m_root.get();
    if (auto* const day = root->findDeep<engine::Text>("txtDay"))
        day->setText("第" + std::to_string(row.nIndex) + "天");
    if (auto* const amount = root->findDeep<engine::Text>("txtAmount"))
        amount->setText(std::to_string(row.nGold));
    if (auto* const badge = root->findDeep<engine::ImageView>("sprMultiple")) {
        // Only these three counts show a badge; the count also goes into the picture's file name,
        // so a new value needs its own picture.
        const bool shown = row.nCount == 2 || row.nCount == 5 || row.nCount == 10;
        badge->setVisible(shown);
        if (shown) {
            char picture[64];
            std::snprintf(picture, sizeof picture, kBadgePattern, row.nCount);
            badge->setPicture(picture);
        }
    }
    if (auto* const reward = root->findDeep<engine::ImageView>("imgReward")) {
        reward->setPicture(row.strGoodsRes);
        // Pictures of any size fit the day's card.
        const engine::Size size = reward->size();
        // Pictures are only shrunk, never enlarged: 220 x 110 has a longest side of 220 and gets
        // scale 0.5, while 80 x 60 stays at 1.
        const float longest = std::max(size.width, size.height);
        reward->setScale(longest > kRewardSide ? kRewardSide / longest : 1.0f);
    }
    if (auto* const area = root->findDeep<engine::Widget>("bgItem")) {
        area->setTouchEnabled(true);
        // A plain pointer, because a shared one stored in the item's own child would keep the item
        // alive forever.
        SignRewardItem* const raw = item.get();
        area->setClickHandler([raw](engine::Widget&) { raw->tapped(); });
    }
    item->setState(Mark::None, false, false);
    return item;
}

void SignRewardItem::setState(const Mark mark, const bool bHighlight, const bool bReacts) {
    m_mark = mark;
    m_bHighlight = bHighlight;
    m_bReacts = bReacts;
    engine::Node* const root = m_root.get();
    auto show = [root](const char* name, const bool on) {
        if (engine::Node* const node = root->findDeep(name)) node->setVisible(on);
    };
    show("sprReceive", mark == Mark::Receive);
    show("sprReceived", mark == Mark::Received);
    show("sprTomorrow", mark == Mark::Tomorrow);
    show("sprLight", bHighlight);
}

void SignRewardItem::tapped() {
    if (!m_bReacts || !m_callback) return;
    SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
    // The callback may remove this item or replace m_callback, so a reference to the item and a
    // copy of the callback are held until it returns.
    const engine::NodePtr hold = weak_from_this().lock();
    const Callback callback = m_callback;
    callback(*this);
}
