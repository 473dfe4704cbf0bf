#pragma once

#include <exception>
#include <thread>

// Runs `beside` on a thread of its own while `own` runs on the caller's, and
// returns when both have ended. An exception from either half reaches the
// caller, and only after both halves have ended: neither half can outlive the
// call, and none of them ends the process.
template <typename Beside, typename Own> void runOnTwoThreads(Beside&& beside, Own&& own)
{
    std::exception_ptr besideFailed;
    {
        std::jthread helper([&] {
            try {
                beside();
            } catch (...) {
                besideFailed = std::current_exception();
            }
        });
        own(); // should it throw, the helper is joined on the way out
    }
    if (besideFailed)
        std::rethrow_exception(besideFailed);
}

// True when a machine has a second core for the other half.
inline bool hasSecondCore()
{
    return std::thread::hardware_concurrency() >= 2;
}
