#pragma once

#include <algorithm>
#include <exception>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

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

// The processors the process may run on: those of its affinity where the
// system tells it (a container or `taskset` may give it fewer than the
// machine has), else the machine's.
inline unsigned usableCores()
{
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// True when the process has a second core for the other half.
inline bool hasSecondCore()
{
    return usableCores() >= 2;
}
