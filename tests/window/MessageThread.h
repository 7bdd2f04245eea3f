#pragma once

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

/** Helpers for test bodies that run beside the message thread (see GuiTestApplication). */
namespace MessageThread
{
    /** Runs the function on the message thread, waits for it and hands back its result. */
    template <typename Function>
    auto run (Function&& function) -> decltype (function())
    {
        using Result = decltype (function());

        std::packaged_task<Result()> task (std::forward<Function> (function));
        auto result = task.get_future();

        // The task is waited for below, so the reference outlives the call.
        juce::MessageManager::callAsync ([&task] { task(); });
        result.wait();
        return result.get();
    }

    /** Polls the condition (on this thread) until it holds or the time is up. */
    inline bool waitUntil (const std::function<bool()>& condition,
                           std::chrono::milliseconds timeLimit,
                           std::chrono::milliseconds interval = std::chrono::milliseconds (50))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeLimit;

        for (;;)
        {
            if (condition())
                return true;

            if (std::chrono::steady_clock::now() >= deadline)
                return false;

            std::this_thread::sleep_for (interval);
        }
    }

    /** Lets the message thread work for a while, for checks that something does *not* happen. */
    inline void idle (std::chrono::milliseconds duration)
    {
        std::this_thread::sleep_for (duration);
        run ([] {});
    }
}
