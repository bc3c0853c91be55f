/*
 * Lists the daily tasks and exchanges them with the service. The list is requested when the window
 * has finished showing; a click then marks its item as m_pPending, puts up a cover and sends a
 * request, and onHallAnswer gives the returned task to that item. m_items points at items owned by
 * the list view, so the two must change together.
 */
#include "Hall/Task/TaskScene.h"

#include <algorithm>

#include "Engine/ListView.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallWindow/IHallWindowHost.h"
#include "Hall/Task/TaskItemLayer.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

namespace {
// The prop number that makes showTaskPrise run the coin shower.
constexpr int kPropGold = 3;
}

std::shared_ptr<TaskScene> TaskScene::create() {
    auto scene = std::make_shared<TaskScene>();
    scene->doShowCurrentLayerAction();
    return scene;
}

TaskScene::TaskScene() {
    setDim(kCoverAlpha);
    m_pRoot = loadLayout(kLayout);
    m_pTaskView = m_pRoot->findDeep<engine::ListView>("taskView");
    bindClick(m_pRoot, "btnClose", [this] { doHideCurrentLayerAction(); });
}

void TaskScene::onShowFinished() {
    showWaitingCover("get_task_info");
    if (host() != nullptr) host()->sendGetTaskInfoMsg();
}

bool TaskScene::onHallAnswer(const WebAnswer& answer) {
    const std::string& action = answer.action();
    if (action != "get_task_info" && action != "get_task_prize" && action != "refresh_task")
        return false;
    if (!answer.succeeded()) {
        // After a failure no item waits any more, and the clicked task keeps its old content.
        m_pPending = nullptr;
        showErrorInfo(answer.info(), kErrorAt);
        return true;
    }
    if (action == "get_task_info") {
        initTaskData(WebAnswers::readTasks(answer));
    } else if (action == "get_task_prize") {
        const TaskPrizeAnswer prize = WebAnswers::readTaskPrize(answer);
        updateTaskInfo(prize.newTask);
        showTaskPrise(prize.prize);
        // The prize changes what the player owns, so the treasure is requested again.
        if (host() != nullptr) host()->sendGetTreasureMsg();
    } else {
        updateTaskInfo(WebAnswers::readRefreshTask(answer).task);
        // The refresh cost gold: the hall asks for the treasure again.
        if (host() != nullptr) host()->sendGetTreasureMsg();
    }
    return true;
}

void TaskScene::initTaskData(const std::vector<TaskItemInfo>& tasks) {
    // The plain pointers are dropped before removeAllItems releases the items, so none of them
    // outlives its item.
    m_items.clear();
    m_pPending = nullptr;
    if (m_pTaskView != nullptr) {
        m_pTaskView->removeAllItems();
        for (const TaskItemInfo& task : tasks) {
            auto item = TaskItemLayer::create(task);
            item->setCallback(
                [this](TaskItemLayer& from, const int nKind) { taskClick(from, nKind); });
            // An item the view refuses is not recorded and ends the filling, which keeps m_items
            // equal to what is on the list.
            if (!m_pTaskView->pushBack(item)) break;
            m_items.push_back(item.get());
        }
    }
    removeWaitingCover();
}

void TaskScene::taskClick(TaskItemLayer& item, const int nKind) {
    // A click under a cover is ignored, since m_pPending can remember only one item.
    if (host() == nullptr || hasWaitingCover()) return;
    const TaskItemInfo& task = item.task();
    if (nKind == TaskItemLayer::KIND_REWARD) {
        m_pPending = &item;
        showWaitingCover("get_task_prize");
        host()->sendGetTaskPrizeMsg(task.nTaskType, task.nTaskID);
    } else if (nKind == TaskItemLayer::KIND_REFRESH) {
        // Checked before anything is sent: 99 gold gives the tip, exactly 100 goes through.
        if (HallDataManager::getInstance()->getMyTreasure().lGold < kRefreshGold) {
            showTip(kNoGold, kErrorAt);
            return;
        }
        m_pPending = &item;
        showWaitingCover("refresh_task");
        host()->sendRefreshTaskMsg(task.nTaskType, task.nTaskID);
    }
}

void TaskScene::updateTaskInfo(const TaskItemInfo& task) {
    removeWaitingCover();
    // The pointer is compared with the current items before it is used, so an item that has left
    // the list is not touched.
    if (m_pPending != nullptr &&
        std::find(m_items.begin(), m_items.end(), m_pPending) != m_items.end())
        m_pPending->setTask(task);
    m_pPending = nullptr;
}

void TaskScene::showTaskPrise(const std::vector<tagPropCell>& props) {
    showTip(PropsText(props, "×%d "), kErrorAt);
    const bool gold = std::any_of(props.begin(), props.end(), [](const tagPropCell& cell) {
        return cell.nPropID == kPropGold;
    });
    if (gold) showCoinShower();
}

bool TaskScene::hasFinishedTask() const {
    return std::any_of(m_items.begin(), m_items.end(), [](const TaskItemLayer* item) {
        // A task with a target of 0 does not count as finished here, though 0 of 0 would pass the
        // second test.
        return item->task().nTarget > 0 && item->task().nProgress >= item->task().nTarget;
    });
}
