/*
 * Checks that a pool runs queued work on another thread and that its destructor waits for work
 * already running.
 */
#include "WorkerPool.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace Cbt;

TEST(WorkerPool, RunsWorkOffTheCallingThreadAndWaitsForRunningWorkOnDestruction)
{
    std::atomic<int> finished { 0 };
    std::atomic<bool> started { false };
    auto const caller = std::this_thread::get_id();
    std::atomic<bool> on_caller_thread { false };
    {
        WorkerPool pool(2);
        pool.enqueue([&] {
            started = true;
            on_caller_thread = std::this_thread::get_id() == caller;
            // Keeps the job running while the pool's scope ends, so finished is 1 only if the
            // destructor waited.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ++finished;
        });
        while (!started)
            std::this_thread::yield();
    }
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(on_caller_thread);
}
