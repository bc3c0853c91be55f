#pragma once
// Tasks posted from any thread and run on the main thread by the director's
// frame step. A drain runs the tasks that were queued when it began; tasks
// posted while it runs wait for the next frame.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace engine {

class MainThreadQueue {
public:
    using Task = std::function<void()>;

    // The queue the director drains.
    static MainThreadQueue& shared();

    void post(Task task);
    // Runs the queued tasks in order; returns how many ran.
    size_t drain();
    size_t pending() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<Task> m_tasks;
};

}  // namespace engine
