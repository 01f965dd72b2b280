#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Cbt {

// Background threads for operations that wait on the network or the disk, so the main loop (the
// window, the web view and asset serving) never blocks on them. Work still queued when the pool
// is destroyed is dropped; work already running is waited for.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t thread_count);
    ~WorkerPool();
    WorkerPool(WorkerPool const&) = delete;
    WorkerPool& operator=(WorkerPool const&) = delete;

    void enqueue(std::function<void()>);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_stopping { false };
    std::vector<std::thread> m_threads;
};

}
