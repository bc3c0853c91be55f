/*
 * Offers fixed phrases and a free-text line in one panel and sends either through
 * doFixedChatEvent(). build() loads the layout, fills the phrase list, opens the phrase tab and
 * listens for touches outside. m_pRoot has to be set before showTab() or a callback runs, since
 * they find their widgets through it.
 */
#include "Game/Panels/GameChatLayer.h"

#include <cmath>

#include "Base/Log.h"
#include "Engine/CallbackRegistry.h"
#include "Engine/CheckBox.h"
#include "Engine/Label.h"
#include "Engine/LayoutLoader.h"
#include "Engine/ListView.h"
#include "Engine/TextField.h"
#include "Game/Sound/TableSound.h"
#include "Game/Table/ITableSceneLink.h"

std::shared_ptr<ChatItem> ChatItem::create(const std::string& phrase,
                                           std::function<void(const std::string&)> send) {
    auto item = std::make_shared<ChatItem>();
    item->m_phrase = phrase;
    item->m_send = std::move(send);
    item->setSize({750, 50});
    item->setAnchor({0, 0});
    item->setTouchEnabled(true);
    // Leaves the touch to others as well, so that a drag starting on a phrase can still reach the
    // list.
    item->setSwallowTouches(false);
    auto label = engine::Label::create(phrase, 24);
    label->setColor({255, 240, 210});
    label->setAnchor({0, 0.5f});
    label->setPosition(24, 25);
    item->addChild(label);
    return item;
}

bool ChatItem::onPress(const engine::Touch&) {
    return true;
}

// Only the vertical distance counts: 19 pixels still sends, 20 is a drag.
void ChatItem::onRelease(const engine::Touch& touch, const bool inside) {
    // The press began inside the list's visible part (a hit test through the clipping list).
    if (!inside || std::fabs(touch.location.y - touch.start.y) >= kTapTolerance) return;
    if (m_send) m_send(m_phrase);
}

std::shared_ptr<GameChatLayer> GameChatLayer::create(ITableSceneLink* const pScene) {
    auto layer = std::make_shared<GameChatLayer>();
    layer->m_pScene = pScene;
    layer->build();
    return layer;
}

bool GameChatLayer::build() {
    setName("GameChatLayer");
    engine::CallbackRegistry callbacks;
    callbacks
        .onEvent("onChatTabCommon", [this](engine::Node&, engine::WidgetEvent) { showTab(true); })
        .onEvent("onChatTabFree", [this](engine::Node&, engine::WidgetEvent) { showTab(false); })
        .onClick("onChatSend", [this](engine::Node&) {
            auto* edit = m_pRoot->findDeep<engine::TextField>("editChat");
            if (edit != nullptr) doFixedChatEvent(edit->text());
        });
    std::string error;
    engine::NodePtr root = engine::LayoutLoader::loadOrEmpty(kLayout, callbacks, &error);
    if (!error.empty()) base::Log::Warn("chat layout: %s", error.c_str());
    m_pRoot = root.get();
    addChild(root);
    if (auto* list = m_pRoot->findDeep<engine::ListView>("commonView")) {
        for (const char* phrase : kPhrases)
            list->pushBack(
                ChatItem::create(phrase, [this](const std::string& p) { doFixedChatEvent(p); }));
    }
    showTab(true);
    // A touch outside the panel closes it.
    auto outside = engine::TouchListener::make(
        [this](const engine::Touch& touch) {
            // A touch inside the panel is refused here and left to the widgets. Without a chatBg
            // node every touch counts as outside.
            engine::Node* const bg = m_pRoot->findDeep("chatBg");
            return bg == nullptr || !bg->containsWorldPoint(touch.location);
        },
        {}, [this](const engine::Touch&) { removeFromParent(); });
    // Keeps the closing touch from acting on the table underneath as well.
    outside->swallow = true;
    addTouchListener(outside);
    return true;
}

void GameChatLayer::showTab(const bool bPhrases) {
    // Both boxes are set each time, so a press on the tab already open cannot leave it unticked.
    if (auto* a = m_pRoot->findDeep<engine::CheckBox>("btnCommon")) a->setSelected(bPhrases);
    if (auto* b = m_pRoot->findDeep<engine::CheckBox>("btnChat")) b->setSelected(!bPhrases);
    if (engine::Node* list = m_pRoot->findDeep("commonView")) list->setVisible(bPhrases);
    if (engine::Node* panel = m_pRoot->findDeep("chatPanel")) panel->setVisible(!bPhrases);
}

void GameChatLayer::doFixedChatEvent(const std::string& text) {
    // An empty line is not sent and keeps the panel open.
    if (text.empty()) return;
    TableSound::effect("System/ButtonClick");
    if (m_pScene != nullptr) m_pScene->sendUserChatMsg(text.c_str(), 0);
    // Stays last: removal may free this layer, and text may belong to one of its phrase items.
    removeFromParent();
}
