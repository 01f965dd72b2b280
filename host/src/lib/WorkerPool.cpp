/*
 * Runs queued work on a fixed set of threads: enqueue adds to m_queue and wakes one thread, and
 * run takes items from the front, with m_mutex guarding both the queue and m_stopping.
 */
#include "WorkerPool.h"

namespace Cbt {

WorkerPool::WorkerPool(std::size_t thread_count)
{
    for (std::size_t i = 0; i < thread_count; ++i)
        m_threads.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

void WorkerPool::enqueue(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_queue.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void WorkerPool::run()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Tested before the queue is touched, since the destructor wakes the threads with an
            // empty queue.
            if (m_stopping)
                return;
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // The lock is already released, so long work does not hold up enqueue or the other
        // threads.
        work();
    }
}

}
