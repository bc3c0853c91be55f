#pragma once
// One daily task (990 x 160): its flag, name, description and award, and
// either the reward button (progress reached the target) or the unfinished
// panel with the progress "done:target" in digit pictures and the refresh
// button. The reward button calls back with kind 1, refresh with kind 2.

#include <functional>
#include <memory>

#include "Engine/Node.h"
#include "Hall/Web/WebRecords.h"

class TaskItemLayer : public engine::Node {
public:
    enum : int { KIND_REWARD = 1, KIND_REFRESH = 2 };
    static constexpr engine::Size kSize{990, 160};
    static constexpr const char* kLayout = "layout/TaskItem.json";
    static constexpr const char* kFlagTyped = "res/Hall/task/sprTaskFlag1.png";
    static constexpr const char* kFlagPlain = "res/Hall/task/sprTaskFlag2.png";
    static constexpr const char* kDigits = "res/Hall/task/sprTaskNum.png";
    static constexpr int kDigitWidth = 17;
    static constexpr int kDigitHeight = 28;

    using Callback = std::function<void(TaskItemLayer& item, int nKind)>;

    static std::shared_ptr<TaskItemLayer> create(const TaskItemInfo& task);
    const char* kind() const override { return "TaskItemLayer"; }

    const TaskItemInfo& task() const { return m_task; }
    void setTask(const TaskItemInfo& task);
    void setCallback(Callback callback) { m_callback = std::move(callback); }
    bool isFinished() const { return m_task.nProgress >= m_task.nTarget; }
    engine::Node* root() const { return m_root.get(); }

private:
    void refresh();
    void report(int nKind);

    TaskItemInfo m_task;
    Callback m_callback;
    engine::NodePtr m_root;
};
