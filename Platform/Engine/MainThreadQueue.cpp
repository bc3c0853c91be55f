/*
 * Keeps a mutex-guarded task list; drain swaps it out and runs the batch unlocked, so a running
 * task can post without deadlock.
 */
#include "Engine/MainThreadQueue.h"

namespace engine {

MainThreadQueue& MainThreadQueue::shared() {
    static auto* queue = new MainThreadQueue;  // lives until the process ends
    return *queue;
}

void MainThreadQueue::post(Task task) {
    if (!task) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

size_t MainThreadQueue::drain() {
    std::deque<Task> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        batch.swap(m_tasks);
    }
    for (auto& task : batch) task();
    return batch.size();
}

size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tasks.size();
}

void MainThreadQueue::clear() {
    // Declared before the lock so that it is destroyed after unlocking: destructors of captured
    // objects may then use the queue.
    std::deque<Task> dropped;
    std::lock_guard<std::mutex> lock(m_mutex);
    dropped.swap(m_tasks);
}

}  // namespace engine
