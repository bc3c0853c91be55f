/*
 * Builds three dialogs from layout files and reports the button pressed as a number. load() stores
 * each named button's choice in the node's tag; one shared click handler reads the tag and passes
 * it to choose(), which starts the slide-out and then calls the callback. Labels and pictures are
 * looked up by name after loading, and one that is not found is skipped. The round-end dialog also
 * keeps a flag for its medal, which appears in onShowFinished().
 */
#include "Game/Panels/ArenaDialogs.h"

#include <cstdio>

#include "Base/Log.h"
#include "Engine/Actions.h"
#include "Engine/CallbackRegistry.h"
#include "Engine/Label.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Sprite.h"
#include "Game/Sound/TableSound.h"

bool ArenaDialog::load(const char* const pszLayout,
                       const std::initializer_list<std::pair<const char*, int>> buttons) {
    setColor({0, 0, 0});
    setOpacity(100);
    engine::CallbackRegistry callbacks;
    callbacks.onClick("onArenaButton", [this](engine::Node& n) { choose(n.tag()); });
    std::string error;
    engine::NodePtr root = engine::LayoutLoader::loadOrEmpty(pszLayout, callbacks, &error);
    // A layout error is only logged: load() goes on and still returns true.
    if (!error.empty()) base::Log::Warn("arena dialog: %s", error.c_str());
    content()->addChild(root);
    for (const auto& [name, choice] : buttons)
        if (engine::Node* b = root->findDeep(name)) b->setTag(choice);
    doShowCurrentLayerAction();
    return true;
}

engine::Node* ArenaDialog::member(const std::string& name) const {
    return content()->findDeep(name);
}

void ArenaDialog::choose(const int nChoice) {
    // Clicks are ignored once the dialog is sliding out, so a quick second press does not answer
    // again.
    if (isHiding()) return;
    TableSound::effect("System/ButtonClick");
    doHideCurrentLayerAction();
    if (m_choice) m_choice(nChoice);
}

std::shared_ptr<ArenaAddStaminaScene> ArenaAddStaminaScene::createLayer(
    const ArenaAddStaminaData& data) {
    auto dialog = std::make_shared<ArenaAddStaminaScene>();
    dialog->setName("ArenaAddStaminaScene");
    dialog->load("layout/ArenaAddStamina.json", {{"btnClose", 1}, {"btnBuyNow", 2}});
    char text[128];
    // The casts match the %ld and %lld formats, as the types behind int32_t and int64_t differ
    // between platforms.
    std::snprintf(text, sizeof text, "需要%ld钻石", static_cast<long>(data.lPrice));
    if (auto* pay = dynamic_cast<engine::Label*>(dialog->member("txtNeedPayMoney")))
        pay->setText(text);
    std::snprintf(text, sizeof text, "还差%lld分就有机会获得%ld宝券",
                  static_cast<long long>(data.lPointsShort), static_cast<long>(data.lPrizeTickets));
    if (auto* line = dynamic_cast<engine::Label*>(dialog->member("txtDescription"))) {
        line->setText(text);
        // The line names a prize, so it is hidden when there are no tickets to win.
        line->setVisible(data.lPrizeTickets > 0);
    }
    if (engine::Node* ani = dialog->member("sprNeedAddAni")) {
        std::vector<std::string> frames;
        for (int i = 1; i <= 8; ++i)
            frames.push_back("res/Arena/Ani-NeedAdd/" + std::to_string(i) + ".png");
        ani->runAction(engine::act::animate(frames, 0.2f, 0));
    }
    return dialog;
}

std::shared_ptr<ArenaRoundEndScene> ArenaRoundEndScene::create(const int nScore,
                                                               const int nMaxScore,
                                                               const int nPlayCount) {
    auto dialog = std::make_shared<ArenaRoundEndScene>();
    dialog->setName("ArenaRoundEndScene");
    dialog->load("layout/ArenaRoundEnd.json", {{"btnClose", 1}, {"btnQuit", 1}, {"btnAgain", 2}});
    const std::pair<const char*, int> values[] = {{"txtArenaEndCurScore", nScore},
                                                  {"txtArenaEndHisScore", nMaxScore},
                                                  {"txtArenaEndRound", nPlayCount}};
    for (const auto& [name, value] : values)
        if (auto* l = dynamic_cast<engine::Label*>(dialog->member(name)))
            l->setText(std::to_string(value));
    if (engine::Node* medal = dialog->member("sprArenaEndMedal")) medal->setVisible(false);
    // The best score has to include this match already: 900 against a best of 900 earns the medal,
    // 900 against 1200 does not.
    dialog->m_bMedal = nScore == nMaxScore;
    return dialog;
}

void ArenaRoundEndScene::onShowFinished() {
    engine::Node* const medal = member("sprArenaEndMedal");
    if (!m_bMedal || medal == nullptr || medal->parent() == nullptr) return;
    // From the middle of the screen, large, down to its place.
    const engine::Vec2 place = medal->position();
    // Positions are in the parent's space, so the screen point has to be converted. The medal's
    // place is read before it is moved below, as the last step returns there.
    const engine::Vec2 centre = medal->parent()->toNodeSpace({640, 400});
    medal->setScale(4);
    medal->setVisible(true);
    medal->setZ(10);
    medal->setPosition(centre);
    // Shrinks from 4 to 1 in 0.3 s, rests for 0.25 s and moves for 0.3 s, 0.85 s in all.
    medal->runAction(
        engine::act::sequence({engine::act::scaleTo(0.3f, 1), engine::act::delay(0.25f),
                               engine::act::moveTo(0.3f, place)}));
}

std::shared_ptr<ArenaScoreRuleScene> ArenaScoreRuleScene::create() {
    auto dialog = std::make_shared<ArenaScoreRuleScene>();
    dialog->setName("ArenaScoreRuleScene");
    dialog->load("layout/ArenaScoreRule.json", {{"btnClose", 1}});
    return dialog;
}
