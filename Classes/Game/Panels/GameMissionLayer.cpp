/*
 * Keeps the table's task list and draws it as up to two mission rows and a lucky chest. Records
 * from the room replace or patch m_tasks, and after each such change redraw() and showChestTip()
 * set the widgets anew from the list. Clicks go the other way: onClaim() and onMenuChest() send a
 * request through m_pScene and leave m_tasks alone, so a row changes only when the prize record
 * comes back. Widgets are looked up by name under m_pRoot at each use and skipped if missing, so
 * build() has to set m_pRoot before any other method runs.
 */
#include "Game/Panels/GameMissionLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Base/Log.h"
#include "Engine/Actions.h"
#include "Engine/CallbackRegistry.h"
#include "Engine/Label.h"
#include "Engine/LayoutLoader.h"
#include "Engine/MenuItem.h"
#include "Engine/Sprite.h"
#include "Game/Sound/TableSound.h"
#include "Game/Table/GameTableLayer.h"
#include "Game/Table/ITableSceneLink.h"
#include "Game/Table/TablePictures.h"
#include "Global/AppGlobals.h"
#include "Global/JUtility.h"

namespace {
constexpr int kPulseTag = 801;
// Added to the x of the tip's resting place to get the point where its slide starts.
constexpr float kTipSlide = 120;

// One beat lasts a second: half a second up to 1.2, half a second back to 1. It has no end of its
// own, so it runs under kPulseTag, and code that stops it also sets the scale back to 1, since the
// stop may fall in mid-beat.
engine::ActionPtr Pulse() {
    return engine::act::forever(
        engine::act::sequence({engine::act::scaleTo(0.5f, 1.2f), engine::act::scaleTo(0.5f, 1)}));
}

// Offline text is taken as it stands, while text from the server goes through g2u() first. The
// limit of 128 counts bytes of the converted string.
std::string Text(const char* pszServer) {
    const std::string text = g_bIsOfflineMode ? std::string(pszServer) : JUtility::g2u(pszServer);
    return text.size() > 128 ? text.substr(0, 128) : text;
}
}  // namespace

// Table and scene are kept as plain pointers and not owned. Both may be null, since each use tests
// them first.
std::shared_ptr<GameMissionLayer> GameMissionLayer::create(GameTableLayer* const pTable,
                                                           ITableSceneLink* const pScene,
                                                           const bool bChest) {
    auto layer = std::make_shared<GameMissionLayer>();
    layer->m_pTable = pTable;
    layer->m_pScene = pScene;
    layer->m_bChest = bChest;
    layer->build();
    return layer;
}

bool GameMissionLayer::build() {
    setName("GameMissionLayer");
    engine::CallbackRegistry callbacks;
    // The claim slot is the last character of the clicked node's name: a name ending in 1 gives
    // '1' - '0' = 1. Other endings give numbers that onClaim() turns away, so rows in the layout
    // must keep their digit at the end.
    callbacks.onClick("onMenuGameMission", [this](engine::Node&) { onMenuGameMission(); })
        .onClick("onMenuChest", [this](engine::Node&) { onMenuChest(); })
        .onClick("onMissionClaim", [this](engine::Node& n) { onClaim(n.name().back() - '0'); });
    std::string error;
    // A layout error is logged and does not stop the build; the lookups below then find nothing
    // and are skipped.
    engine::NodePtr root = engine::LayoutLoader::loadOrEmpty(kLayout, callbacks, &error);
    if (!error.empty()) base::Log::Warn("missions layout: %s", error.c_str());
    // The plain pointer lives as long as the child added on the next line, so the root must stay
    // in this layer.
    m_pRoot = root.get();
    addChild(root);
    if (engine::Node* p = m_pRoot->findDeep("MainPanel")) p->setVisible(false);
    if (engine::Node* c = m_pRoot->findDeep("menuChest")) c->setVisible(false);
    if (engine::Node* t = m_pRoot->findDeep("chestTip")) {
        t->setVisible(false);
        // Kept as the end point of the slide, because showChestTip() moves the tip away from here
        // at each showing.
        m_tipPlace = t->position();
    }
    for (int slot = 0; slot < 2; ++slot) {
        const std::string n = std::to_string(slot);
        if (auto* b = m_pRoot->findDeep<engine::MenuItem>("sprGameMissionMenu" + n))
            b->setPressedTint({126, 126, 126});
        if (auto* award = m_pRoot->findDeep<engine::Label>("ttfGameMissionAward" + n))
            award->setFontSize(20);
    }
    // While the panel is open a touch outside it (and off its button) closes it; the
    // touch goes on to whatever is below.
    addTouchListener(engine::TouchListener::make([this](const engine::Touch& touch) {
        engine::Node* const panel = m_pRoot->findDeep("MainPanel");
        engine::Node* const button = m_pRoot->findDeep("menuGameMission");
        if (panel == nullptr || !panel->isVisibleInTree()) return false;
        if (panel->containsWorldPoint(touch.location)) return false;
        // The button's own click toggles the panel. If this listener closed the panel first,
        // onMenuGameMission() would open it again.
        if (button != nullptr && button->containsWorldPoint(touch.location)) return false;
        panel->setVisible(false);
        return false;
    }));
    // m_tasks is still empty, so this run hides both rows until the room sends a list.
    redraw();
    return true;
}

// Reads the panel's own flag only, while the touch listener asks for visibility through the whole
// tree.
bool GameMissionLayer::isPanelOpen() const {
    const engine::Node* const p = m_pRoot->findDeep("MainPanel");
    return p != nullptr && p->isVisible();
}

// Kind 2 marks the chest task and the first match wins. The pointer leads into m_tasks, so do not
// keep it past the next onSubGameTaskInfo().
const tagGameTaskInfo* GameMissionLayer::getGameChestsMession() const {
    for (const tagGameTaskInfo& t : m_tasks)
        if (t.wTaskKind == 2) return &t;
    return nullptr;
}

// Replaces the whole list with the n records that were read. With n = 0 the list becomes empty,
// and both rows and the chest disappear.
void GameMissionLayer::onSubGameTaskInfo(const void* const pData, const uint16_t wDataSize) {
    tagGameTaskInfo list[MAX_TABLE_TASKS] = {};
    const size_t n = room::ReadTaskList(pData, wDataSize, list);
    m_tasks.assign(list, list + n);
    redraw();
    showChestTip();
}

// Only the progress is taken over. Kind and ID must both match, so a record for a task that has
// been replaced meanwhile changes nothing.
void GameMissionLayer::onSubUpdateGameTask(const CMD_GR_UpdateGameTask& rec) {
    for (tagGameTaskInfo& t : m_tasks)
        if (t.wTaskKind == rec.wTaskKind && t.dwTaskID == rec.dwTaskID) t.wProgress = rec.wProgress;
    redraw();
    showChestTip();
}

// Matches by kind alone, because the record overwrites the entire entry including its ID.
// Comparing IDs would miss a new task of the same kind.
void GameMissionLayer::onSubGetTaskPrizeSuccess(const room::tagTaskPrize& prize) {
    for (tagGameTaskInfo& t : m_tasks)
        if (t.wTaskKind == prize.task.wTaskKind) t = prize.task;
    redraw();
    showChestTip();
    // Mission prizes end here without an animation. The test for zero items also protects the
    // index cbItemCount - 1 below.
    if (prize.task.wTaskKind != 2 || prize.cbItemCount == 0) return;
    // The chest opens and names the last item.
    const tagDropItem& item = prize.items[prize.cbItemCount - 1];
    const char* unit = item.dwItemID == 3     ? "金币"
                       : item.dwItemID == 260 ? "话费券"
                       : item.dwItemID == 261 ? "彩蛋"
                                              : nullptr;
    // Only ID 261 can reach the screen with the last picture, since an ID that is none of the
    // three has no unit and returns below.
    const char* icon = item.dwItemID == 3     ? "propIcon/sprGoodsIcon05.png"
                       : item.dwItemID == 260 ? "propIcon/sprGoodsIcon18.png"
                                              : "propIcon/sprGoodsIcon36.png";
    if (unit == nullptr) return;
    char text[96];
    std::snprintf(text, sizeof text, "恭喜获得 : %u%s", item.dwCount, unit);
    playChestOpening(icon, text);
}

// Runs on fixed delays instead of waiting for one piece after another: the shake ends at 0.48 s,
// the flash starts at 0.45 s, the open chest and stars come at 0.5 s, the gift at 1 s, and the
// scene goes at 3.5 s. Move one of these times and the others have to follow.
void GameMissionLayer::playChestOpening(const std::string& icon, const std::string& text) {
    namespace act = engine::act;
    // A second prize within those 3.5 s replaces the running scene instead of playing on top of
    // it.
    RemoveNamed(m_pRoot, "chestOpening");
    auto scene = engine::Node::create();
    scene->setName("chestOpening");
    scene->setPosition(640, 400);
    const auto piece = [&scene](const char* picture, const char* name, const float x,
                                const float y) {
        auto s = engine::Sprite::create(std::string("Game/Chest/") + picture + ".png");
        s->setName(name);
        s->setPosition(x, y);
        scene->addChild(s);
        return s.get();
    };
    // The closed chest shakes, flashes and opens in its turning shine; stars burst out;
    // then the gift shows on its board under its title.
    engine::Node* const shine = piece("sprChestShine", "chestShine", 0, 40);
    shine->setScale(1.6f);
    shine->setOpacity(0);
    engine::Node* const closed = piece("sprChestClose", "chestClosed", 0, 40);
    engine::Node* const flash = piece("sprChestFlash", "chestFlash", 0, 40);
    flash->setOpacity(0);
    engine::Node* const open = piece("sprChestOpen", "chestOpened", 0, 40);
    open->setVisible(false);
    engine::Node* const board = piece("sprChestGiftBg", "chestGiftBoard", 0, -20);
    board->setVisible(false);
    engine::Node* const title = piece("sprChestGiftTitleBg", "chestGiftTitle", 0, 80);
    title->setVisible(false);
    // The turns add up to 8 - 16 + 16 - 8 = 0 degrees, so the chest ends upright before it hides.
    closed->runAction(
        act::sequence({act::rotateBy(0.08f, 8), act::rotateBy(0.16f, -16), act::rotateBy(0.16f, 16),
                       act::rotateBy(0.08f, -8), act::hide()}));
    flash->runAction(act::sequence(
        {act::delay(0.45f), act::fadeIn(0.1f), act::fadeOut(0.25f), act::removeSelf()}));
    open->runAction(act::sequence({act::delay(0.5f), act::show()}));
    shine->runAction(act::sequence({act::delay(0.5f), act::fadeIn(0.2f)}));
    // Runs as an action of its own, beside the fade; an endless turn inside the sequence would
    // never let the sequence finish.
    shine->runAction(act::forever(act::rotateBy(4, 360)));
    for (int i = 0; i < 6; ++i) {
        auto star = engine::Sprite::create("Game/Chest/sprChestStar.png");
        star->setName("chestStar");
        star->setPosition(0, 40);
        star->setScale(0.3f);
        star->setVisible(false);
        // The six stars stand 60 degrees apart. For i = 1 the move is 150 * cos 60 = 75 across and
        // 110 * sin 60 = about 95 up, so the ring is wider than it is high.
        const float a = static_cast<float>(i) * 3.14159265f / 3;
        star->runAction(
            act::sequence({act::delay(0.5f), act::show(),
                           act::spawn({act::moveBy(0.5f, {150 * std::cos(a), 110 * std::sin(a)}),
                                       act::scaleTo(0.5f, 1), act::fadeOut(0.5f)}),
                           act::removeSelf()}));
        scene->addChild(star);
    }
    auto gift = engine::Sprite::create(icon);
    gift->setName("chestGift");
    gift->setPosition(0, -10);
    gift->setVisible(false);
    scene->addChild(gift);
    auto label = engine::Label::create(text, 28);
    label->setName("chestPrize");
    label->setColor({255, 236, 160});
    label->setPosition(0, -80);
    label->setVisible(false);
    scene->addChild(label);
    // The casts give the braced list one element type, without which the loop does not compile.
    for (engine::Node* const n : {board, title, static_cast<engine::Node*>(gift.get()),
                                  static_cast<engine::Node*>(label.get())})
        n->runAction(act::sequence({act::delay(1.0f), act::show()}));
    // Removing the scene takes its children along, including the shine that would turn for ever.
    scene->runAction(act::sequence({act::delay(3.5f), act::removeSelf()}));
    m_pRoot->addChild(scene, 50);
}

// The task list is left as it was, so a finished mission keeps its claim button and can be tried
// again.
void GameMissionLayer::onSubGetTaskPrizeFailed(const std::string& text) {
    if (m_pTable != nullptr) m_pTable->showTableAlert(text, {640, 550});
}

// Fills the rows in list order from tasks of kind 0 and 1, so slot and kind need not agree. Kinds
// 2, 1, 0 in the list put kind 1 in slot 0 and kind 0 in slot 1; m_nShownKind remembers this for
// onClaim().
void GameMissionLayer::redraw() {
    int slot = 0;
    bool anyDone = false;
    // Cleared first, so a slot that gets no task below keeps -1 and its claim is refused.
    m_nShownKind[0] = m_nShownKind[1] = -1;
    for (const tagGameTaskInfo& t : m_tasks) {
        if (slot >= 2 || t.wTaskKind > 1) continue;
        const std::string n = std::to_string(slot);
        const bool done = t.wProgress >= t.wTargetCount;
        anyDone |= done;
        m_nShownKind[slot] = t.wTaskKind;
        if (auto* l = m_pRoot->findDeep<engine::Label>("ttfGameMissionName" + n))
            l->setText(Text(t.szTaskName));
        if (auto* l = m_pRoot->findDeep<engine::Label>("ttfGameMissionAward" + n)) {
            std::string award = Text(t.szTaskAward);
            // An award text such as A+B is shown on two lines.
            std::replace(award.begin(), award.end(), '+', '\n');
            l->setText(award);
        }
        char progress[32];
        std::snprintf(progress, sizeof progress, "%d / %d", t.wProgress, t.wTargetCount);
        if (auto* l = m_pRoot->findDeep<engine::Label>("ttfGameMissionProgress" + n))
            l->setText(progress);
        if (auto* bar = m_pRoot->findDeep<engine::Sprite>("sprGameMissionProgress" + n))
            bar->setPicture(done ? "Game/sprGameMissionProgress1.png"
                                 : "Game/sprGameMissionProgress2.png");
        if (auto* b = m_pRoot->findDeep<engine::MenuItem>("sprGameMissionMenu" + n)) {
            b->setTag(t.wTaskKind);
            b->setPictures(done ? "Game/sprGameMissionMenu1.png" : "Game/sprGameMissionMenu2.png",
                           "", "");
            b->setEnabled(done);
        }
        if (engine::Node* row = m_pRoot->findDeep("missionRow" + n)) row->setVisible(true);
        ++slot;
    }
    // The slot number carries on from the loop above: after one mission it is 1, and only
    // missionRow1 is hidden.
    for (; slot < 2; ++slot)
        if (engine::Node* row = m_pRoot->findDeep("missionRow" + std::to_string(slot)))
            row->setVisible(false);
    engine::Node* const button = m_pRoot->findDeep("menuGameMission");
    if (button != nullptr) {
        // The old pulse is dropped before a new one may start, so repeated redraws never stack
        // them. It pulses only for a finished mission behind a closed panel.
        button->stopActionByTag(kPulseTag);
        button->setScale(1);
        if (anyDone && !isPanelOpen()) button->runAction(Pulse(), kPulseTag);
    }
}

// Leaves the chest's state in its tag for onMenuChest(): 2 when it can be opened, 1 while hands
// are still to be played. Without m_bChest the chest stays hidden even if the list holds a chest
// task.
void GameMissionLayer::showChestTip() {
    engine::Node* const chest = m_pRoot->findDeep("menuChest");
    const tagGameTaskInfo* const task = m_bChest ? getGameChestsMession() : nullptr;
    if (chest == nullptr) return;
    chest->setVisible(task != nullptr);
    if (task == nullptr) return;
    // The difference is kept signed: target 5 with progress 7 gives -2, which takes the ready
    // branch.
    const int remaining = static_cast<int>(task->wTargetCount) - static_cast<int>(task->wProgress);
    chest->stopActionByTag(kPulseTag);
    chest->setScale(1);
    engine::Node* const tip = m_pRoot->findDeep("chestTip");
    if (remaining <= 0) {
        chest->setTag(2);
        chest->runAction(Pulse(), kPulseTag);
        if (tip != nullptr) tip->setVisible(false);
        return;
    }
    chest->setTag(1);
    if (tip == nullptr) return;
    char text[64];
    std::snprintf(text, sizeof text, "再玩 %d 局即可开启幸运宝箱", remaining);
    if (auto* l = tip->findDeep<engine::Label>("ttfChestTip")) l->setText(text);
    // It slides in from the chest's side, stays 2 s and hides.
    tip->stopAllActions();
    tip->setVisible(true);
    tip->setPosition(m_tipPlace.x + kTipSlide, m_tipPlace.y);
    tip->setOpacity(0);
    tip->runAction(
        engine::act::spawn({engine::act::moveTo(0.3f, m_tipPlace), engine::act::fadeIn(0.3f)}));
    // The 2.3 s are the 0.3 s slide plus 2 s at rest, as this runs at the same time as the slide.
    tip->runAction(engine::act::sequence({engine::act::delay(2.3f), engine::act::hide()}));
}

// The pulse stops on opening and on closing alike. It returns with the next redraw() that finds a
// finished mission and a closed panel.
void GameMissionLayer::onMenuGameMission() {
    TableSound::effect("System/ButtonClick");
    engine::Node* const panel = m_pRoot->findDeep("MainPanel");
    if (panel == nullptr) return;
    panel->setVisible(!panel->isVisible());
    if (engine::Node* button = m_pRoot->findDeep("menuGameMission")) {
        button->stopActionByTag(kPulseTag);
        button->setScale(1);
    }
}

// Goes from the slot back to the task through m_nShownKind and tests the progress again, so a
// request leaves only for a task that the current list shows as finished.
void GameMissionLayer::onClaim(const int nSlot) {
    if (nSlot < 0 || nSlot > 1 || m_nShownKind[nSlot] < 0 || m_pScene == nullptr) return;
    for (const tagGameTaskInfo& t : m_tasks) {
        if (t.wTaskKind != m_nShownKind[nSlot]) continue;
        if (t.wProgress >= t.wTargetCount) m_pScene->sendGetTaskPrize(t.wTaskKind, t.dwTaskID);
        return;
    }
}

void GameMissionLayer::onMenuChest() {
    engine::Node* const chest = m_pRoot->findDeep("menuChest");
    const tagGameTaskInfo* const task = getGameChestsMession();
    if (chest == nullptr || task == nullptr) return;
    // The pulse stops with the click even if the chest is ready; the next showChestTip() starts it
    // again.
    chest->stopActionByTag(kPulseTag);
    chest->setScale(1);
    if (chest->tag() == 2) {
        if (m_pScene != nullptr) m_pScene->sendGetTaskPrize(2, task->dwTaskID);
    } else if (engine::Node* tip = m_pRoot->findDeep("chestTip");
               tip != nullptr && !tip->isVisible()) {
        showChestTip();
    }
}
