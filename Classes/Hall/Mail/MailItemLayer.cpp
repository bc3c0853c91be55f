/*
 * Shows one mail as a list row and turns touches on it into one of three kinds for its owner.
 * create() stores the mail and the form, then build() picks the size and layout, wires the buttons
 * and the tap listener, and calls refresh() to fill in the texts and pictures. setMail() goes
 * through the same refresh(), so a row can change its content but not its form; opening or closing
 * takes a new item. Taps and buttons end in report(), which calls the callback and changes nothing
 * in the item itself.
 */
#include "Hall/Mail/MailItemLayer.h"

#include <cmath>
#include <string>

#include "Engine/Button.h"
#include "Engine/ImageView.h"
#include "Engine/Label.h"
#include "Engine/LayoutLoader.h"
#include "Engine/ScrollView.h"
#include "Engine/Text.h"
#include "Global/SoundMgr.h"

namespace {

constexpr const char* kClosedLayout = "layout/MailItem.json";
constexpr const char* kOpenLayout = "layout/MailItemOpen.json";

// Gives null for a null root as well as for a missing or differently typed node, so one test at
// the call covers both and a layout may leave parts out.
template <typename T>
T* Part(const engine::Node* root, const char* name) {
    return root == nullptr ? nullptr : root->findDeep<T>(name);
}

}  // namespace

std::shared_ptr<MailItemLayer> MailItemLayer::create(const MailItemInfo& mail, const bool bOpened) {
    auto item = std::make_shared<MailItemLayer>();
    item->m_mail = mail;
    item->m_bOpened = bOpened;
    // Runs last because it reads m_bOpened to choose the layout and m_mail to fill it.
    item->build();
    return item;
}

void MailItemLayer::build() {
    setSize(m_bOpened ? kOpenSize : kClosedSize);
    m_root = engine::LayoutLoader::loadOrEmpty(m_bOpened ? kOpenLayout : kClosedLayout);
    addChild(m_root);
    if (auto* const get = Part<engine::Button>(m_root.get(), "btnGet"))
        get->setClickHandler([this](engine::Widget&) { report(KIND_ATTACH); });
    if (auto* const del = Part<engine::Button>(m_root.get(), "btnDelete"))
        del->setClickHandler([this](engine::Widget&) { report(KIND_DELETE); });

    // The tap: inside the tap area and the list's visible part, short vertically.
    auto listener = engine::TouchListener::make(
        [this](const engine::Touch& touch) {
            // Cleared before the checks, so a refused touch cannot leave an earlier start point in
            // use at release.
            m_bTouchInside = false;
            if (!isVisibleInTree()) return false;
            engine::Node* const area = m_root->findDeep("tapArea");
            // A layout without a tap area makes the whole item the target.
            const engine::Node* const hit = area != nullptr ? area : this;
            if (!hit->containsWorldPoint(touch.location)) return false;
            // A row scrolled partly out of a clipping parent still has its full bounds, so the
            // hidden part has to be excluded here.
            if (parent() != nullptr && parent()->clipsChildren() &&
                !parent()->containsWorldPoint(touch.location))
                return false;
            m_bTouchInside = true;
            m_touchStart = touch.location;
            return true;
        },
        {},
        [this](const engine::Touch& touch) {
            if (!m_bTouchInside) return;
            m_bTouchInside = false;
            // Only the vertical distance counts: a start at y 200 and an end at 219 opens the
            // mail, while an end at 220 is taken as a scroll.
            if (std::fabs(touch.location.y - m_touchStart.y) <= kTapSlop) report(KIND_OPEN);
        });
    addTouchListener(listener);
    refresh();
}

void MailItemLayer::setMail(const MailItemInfo& mail) {
    m_mail = mail;
    refresh();
}

void MailItemLayer::refresh() {
    const engine::Node* const root = m_root.get();
    if (auto* const name = Part<engine::Text>(root, "txtName"))
        name->setText(m_mail.nSenderID == 0 ? kSystemSender : std::to_string(m_mail.nSenderID));
    if (auto* const caption = Part<engine::Text>(root, "txtInfo"))
        caption->setText(m_mail.strCaption);
    if (auto* const envelope = Part<engine::ImageView>(root, "openIcon"))
        envelope->setPicture(m_mail.bIsRead ? kReadPicture : kUnreadPicture);
    const bool hasAttach = !m_mail.strAttach.empty();
    if (auto* const icon = Part<engine::ImageView>(root, "getIcon")) {
        icon->setVisible(hasAttach);
        icon->setPicture(m_mail.bAttachTaken ? kTakenPicture : kWaitingPicture);
    }
    // The closed form stops here; the content, goods text and collect button belong to the opened
    // one.
    if (!m_bOpened) return;
    if (auto* const view = Part<engine::ScrollView>(root, "mailContant")) {
        engine::Label* text = view->find<engine::Label>("contentText");
        // The label is made on the first refresh and found by name on later ones, so repeated
        // setMail() calls don't stack labels.
        if (text == nullptr) {
            auto label = engine::Label::create("", kContentFontSize);
            label->setName("contentText");
            label->setColor(kContentColor);
            label->setWrap(true);
            label->setBox({kContentWidth, 0});
            label->setAlign(engine::HAlign::Left);
            label->setAnchor({0, 1});
            view->addChild(label);
            text = label.get();
        }
        text->setText(m_mail.strContent);
        // The order matters: the text gives the wrapped height, the height sets the inner size,
        // and the label, anchored at its top left, is hung from the inner top. A text 640 high
        // gives an inner height of 640 and is placed at y 640.
        view->setInnerSize({view->size().width, text->size().height});
        text->setPosition(0, view->innerSize().height);
        view->scrollToTop();
    }
    if (auto* const goods = Part<engine::Text>(root, "txtGoods")) goods->setText(m_mail.strAttach);
    if (auto* const get = Part<engine::Button>(root, "btnGet"))
        get->setVisible(hasAttach && !m_mail.bAttachTaken);
}

void MailItemLayer::report(const int nKind) {
    if (nKind != KIND_OPEN) SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
    if (!m_callback) return;
    // The callee may rebuild the item: it lives until the call returns.
    const engine::NodePtr hold = weak_from_this().lock();
    // A copy is called, so replacing m_callback during the call does not destroy the function that
    // is running.
    const Callback callback = m_callback;
    callback(*this, nKind);
}
