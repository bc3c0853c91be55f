#pragma once
// A main-thread task queue for the service tests: workers post, the test thread
// runs. Waiting uses a generous limit only as a guard against a hang; no outcome
// depends on how long anything takes.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

class TestMainQueue {
public:
    void Post(std::function<void()> task) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_ready.notify_all();
    }

    // Waits for a task to be posted (without running it).
    bool WaitForTask(const std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_ready.wait_for(lock, limit, [this] { return !m_tasks.empty(); });
    }

    // Runs every task posted so far on the calling thread.
    int RunAll() {
        std::deque<std::function<void()>> tasks;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            tasks.swap(m_tasks);
        }
        for (auto& task : tasks) task();
        return static_cast<int>(tasks.size());
    }

    std::function<void(std::function<void()>)> Poster() {
        return [this](std::function<void()> task) { Post(std::move(task)); };
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
};
