#pragma once
// The daily tasks: one TaskItemLayer per task of the "get_task_info" answer.
// Collecting a finished task's reward ("get_task_prize") or refreshing an
// unfinished one for 100 gold ("refresh_task") replaces that task with the
// one the service sends back; a reward is announced only once the service
// has given it.

#include <memory>
#include <vector>

#include "Hall/HallWindow/HallWindow.h"
#include "Hall/Web/WebRecords.h"

namespace engine {
class ListView;
}
class TaskItemLayer;

class TaskScene : public HallWindow {
public:
    static constexpr const char* kLayout = "layout/TaskScene.json";
    static constexpr int64_t kRefreshGold = 100;
    static constexpr const char* kNoGold = "金币不足!";

    static std::shared_ptr<TaskScene> create();
    TaskScene();
    const char* kind() const override { return "TaskScene"; }

    bool onHallAnswer(const WebAnswer& answer) override;

    // ---- from the hall
    void initTaskData(const std::vector<TaskItemInfo>& tasks);
    void updateTaskInfo(const TaskItemInfo& task);
    void showTaskPrise(const std::vector<tagPropCell>& props);
    bool hasFinishedTask() const;

    void taskClick(TaskItemLayer& item, int nKind);

    const std::vector<TaskItemLayer*>& items() const { return m_items; }
    TaskItemLayer* pendingItem() const { return m_pPending; }

protected:
    void onShowFinished() override;

private:
    engine::Node* m_pRoot = nullptr;
    engine::ListView* m_pTaskView = nullptr;
    std::vector<TaskItemLayer*> m_items;
    TaskItemLayer* m_pPending = nullptr;
};
