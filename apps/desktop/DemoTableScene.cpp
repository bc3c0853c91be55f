/*
 * Ties the hand, the hint and the layout's buttons together. Button clicks reach onPrompt() and
 * onOutCard(), which read the hand, ask the hint object and write the result back to the hand.
 * Changes in the raised cards come back through the choice handler to the status line. build() has
 * to run before deal(), since it creates the hand that deal() fills.
 */
#include "DemoTableScene.h"

#include <algorithm>

#include "DemoDeal.h"
#include "Engine/CallbackRegistry.h"
#include "Engine/FrameCache.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Text.h"

namespace desktop {

std::shared_ptr<DemoTableScene> DemoTableScene::create(const long seed, std::string* error) {
    auto scene = std::make_shared<DemoTableScene>();
    scene->build(error);
    scene->deal(seed);
    return scene;
}

void DemoTableScene::build(std::string* error) {
    std::string sheetError;
    // Loaded ahead of the hand, whose cards are drawn from the frames of this sheet.
    engine::FrameCache::shared().addSheet(kCardSheet, &sheetError);

    engine::CallbackRegistry callbacks;
    callbacks.onClick("onPrompt", [this](engine::Node&) { onPrompt(); });
    callbacks.onClick("onOutCard", [this](engine::Node&) { onOutCard(); });
    std::string layoutError;
    const engine::NodePtr root =
        engine::LayoutLoader::loadOrEmpty(kLayout, callbacks, &layoutError);
    addChild(root);

    m_hand = DemoHand::create();
    m_hand->setChoiceHandler([this] { showChoice(); });
    m_hand->setSwipeHandler([this](const std::vector<uint8_t>& swept) {
        return m_hint.swipeLine(swept, m_hand->raisedCards());
    });
    // Without the named panel the hand hangs on the layout's root, so it is still part of the
    // scene.
    engine::Node* const panel = root->find("HandCardPanel");
    (panel != nullptr ? panel : root.get())->addChild(m_hand);

    if (error != nullptr) {
        *error = layoutError;
        if (!sheetError.empty()) *error += (error->empty() ? "" : "; ") + sheetError;
    }
}

void DemoTableScene::deal(const long seed) {
    m_seed = seed;
    // The previous hint belongs to the old hand and must not be the play to beat in the new one.
    m_hint.reset();
    m_hand->show(DemoDeal::deal(seed));
    setStatus("第 " + std::to_string(seed) + " 副牌");
}

void DemoTableScene::setStatus(const std::string& text) {
    if (auto* const status = findDeep<engine::Text>("txtStatus")) status->setText(text);
}

void DemoTableScene::showChoice() {
    const size_t raised = m_hand->raisedCards().size();
    setStatus(raised == 0 ? std::string() : "选中 " + std::to_string(raised) + " 张");
}

void DemoTableScene::onPrompt() {
    std::string why;
    const std::vector<uint8_t> hint = m_hint.next(m_hand->cards(), &why);
    if (hint.empty()) {
        setStatus(why);
        return;
    }
    // No status is set here: raiseCards() calls the choice handler, which writes the count.
    m_hand->raiseCards(hint, true);
}

void DemoTableScene::onOutCard() {
    const std::vector<uint8_t> raised = m_hand->raisedCards();
    if (raised.empty()) return;
    if (!m_hint.isLegalLead(raised)) {
        setStatus("这些牌不成牌型");
        return;
    }
    std::vector<uint8_t> rest;
    // Matching by value is enough, because each card occurs once in the dealt deck.
    for (const uint8_t card : m_hand->cards())
        if (std::find(raised.begin(), raised.end(), card) == raised.end()) rest.push_back(card);
    if (rest.empty()) {
        deal(m_seed + 1);
        return;
    }
    m_hint.reset();
    m_hand->show(rest);
    // show() does not call the choice handler, so this text is not overwritten by a count.
    setStatus("出牌 " + std::to_string(raised.size()) + " 张");
}

}  // namespace desktop
