#pragma once

// Runs a piece of work on a thread of its own and waits far longer than it
// should ever take. Work still running then is stuck in a loop that cannot be
// interrupted, so the test process ends with a failure instead of hanging the
// suite.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>

namespace kelvo::test
{
// The worker's stack: 1 MiB, smaller than the 8 MiB of a main thread and
// about what a host gives the thread that opens a project, so that recursion
// without a bound overflows here too.
constexpr size_t endsInTimeStackBytes = 1024 * 1024;

inline void endsInTime (std::function<void ()> work, const std::string& what, int seconds = 20)
{
    struct Shared
    {
        std::function<void ()> work;
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto shared = std::make_shared<Shared> ();
    shared->work = std::move (work);

    auto run = [] (void* argument) -> void*
    {
        auto& s = *static_cast<Shared*> (argument);
        s.work ();
        const std::lock_guard<std::mutex> lock (s.mutex);
        s.finished = true;
        s.done.notify_all ();
        return nullptr;
    };

    pthread_attr_t attributes;
    pthread_attr_init (&attributes);
    pthread_attr_setstacksize (&attributes, endsInTimeStackBytes);
    pthread_t worker;
    const int started = pthread_create (&worker, &attributes, run, shared.get ());
    pthread_attr_destroy (&attributes);
    ASSERT_EQ (started, 0) << what;

    std::unique_lock<std::mutex> lock (shared->mutex);
    if (!shared->done.wait_for (lock, std::chrono::seconds (seconds), [&] { return shared->finished; }))
    {
        ADD_FAILURE () << what << ": never returned";
        std::fflush (stdout);
        std::_Exit (1);
    }
    lock.unlock ();
    pthread_join (worker, nullptr);
}
} // namespace kelvo::test
