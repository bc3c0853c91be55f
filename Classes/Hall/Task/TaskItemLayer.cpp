/*
 * Shows one task and reports clicks on its two buttons. setTask stores the record and redraws
 * everything from it, so a replaced task reuses the same item; the buttons pass their kind through
 * report to the owner's callback, which does the actual work.
 */
#include "Hall/Task/TaskItemLayer.h"

#include <algorithm>
#include <string>

#include "Engine/Button.h"
#include "Engine/DigitLabel.h"
#include "Engine/ImageView.h"
#include "Engine/LayoutLoader.h"
#include "Engine/Text.h"
#include "Global/SoundMgr.h"

std::shared_ptr<TaskItemLayer> TaskItemLayer::create(const TaskItemInfo& task) {
    auto item = std::make_shared<TaskItemLayer>();
    item->setSize(kSize);
    item->m_root = engine::LayoutLoader::loadOrEmpty(kLayout);
    item->addChild(item->m_root);
    TaskItemLayer* const raw = item.get();
    if (auto* const reward = item->m_root->findDeep<engine::Button>("btnGeiReward"))
        reward->setClickHandler([raw](engine::Widget&) { raw->report(KIND_REWARD); });
    if (auto* const again = item->m_root->findDeep<engine::Button>("btnRefresh"))
        again->setClickHandler([raw](engine::Widget&) { raw->report(KIND_REFRESH); });
    // Comes after m_root is loaded, because refresh looks up its nodes there.
    item->setTask(task);
    return item;
}

void TaskItemLayer::setTask(const TaskItemInfo& task) {
    m_task = task;
    refresh();
}

void TaskItemLayer::refresh() {
    engine::Node* const root = m_root.get();
    if (auto* const icon = root->findDeep<engine::ImageView>("taskIcon"))
        icon->setPicture(m_task.nTaskType != 0 ? kFlagTyped : kFlagPlain);
    if (auto* const name = root->findDeep<engine::Text>("taskName")) name->setText(m_task.strName);
    if (auto* const text = root->findDeep<engine::Text>("taskContant"))
        text->setText(m_task.strDescription);
    if (auto* const award = root->findDeep<engine::Text>("taskReward"))
        award->setText(m_task.strAward);
    const bool finished = isFinished();
    // The reward button and the unfinished panel exclude each other: progress 5 of 5 shows the
    // button, 4 of 5 the panel.
    if (auto* const reward = root->findDeep("btnGeiReward")) reward->setVisible(finished);
    engine::Node* const panel = root->findDeep("unfinishPanel");
    if (panel != nullptr) panel->setVisible(!finished);
    if (finished || panel == nullptr) return;
    auto* const digits = panel->findDeep<engine::DigitLabel>("txtProgress");
    if (digits == nullptr) return;
    // Negative numbers are shown as 0, so the text holds only digits and the colon: 3 of 5 gives
    // "3:5".
    const std::string text = std::to_string(std::max(0, m_task.nProgress)) + ":" +
                             std::to_string(std::max(0, m_task.nTarget));
    digits->setText(text);
}

void TaskItemLayer::report(const int nKind) {
    SoundMgr::getInstance()->doPlayEffect("System/ButtonClick");
    if (!m_callback) return;
    // The owner may drop this item or change its callback during the call; the held reference and
    // the copy keep both valid until it ends.
    const engine::NodePtr hold = weak_from_this().lock();
    const Callback callback = m_callback;
    callback(*this, nKind);
}
