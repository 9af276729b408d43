/*
 * Splits a paint job into numbered parts and runs them at the same time, part 0 on the caller and
 * the others on threads that sleep between jobs. Run publishes the job under one mutex, wakes the
 * threads and waits until a shared count of unfinished parts reaches zero. A second mutex gives
 * these threads to one caller at a time; a caller that finds them taken starts temporary ones.
 */
#include "footprint/PaintCrew.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr unsigned MaxThreads = 16;

class Crew
{
public:
    ~Crew()
    {
        {
            std::lock_guard lock(FMutex);
            FStopping = true;
        }
        FStart.notify_all();
        for (std::thread &t : FThreads)
            t.join();
    }

    // False where another paint holds the crew.
    bool TryRun(unsigned parts, const std::function<void(unsigned)> &job)
    {
        // Declared before the lock on FMutex, so it is released last and the crew stays taken
        // until FJob is cleared.
        std::unique_lock busy(FBusy, std::try_to_lock);
        if (!busy.owns_lock())
            return false;
        {
            std::lock_guard lock(FMutex);
            // New threads start while FMutex is held, so their first look at FRound already finds
            // this round. With parts = 4 an empty crew gets indices 1 to 3, and FLeft starts at 3.
            while (FThreads.size() + 1 < parts) {
                const unsigned index = unsigned(FThreads.size()) + 1;
                FThreads.emplace_back([this, index] { Serve(index); });
            }
            FJob = &job;
            FParts = parts;
            FLeft = parts - 1;
            ++FRound;
        }
        FStart.notify_all();
        job(0);
        std::unique_lock lock(FMutex);
        FDone.wait(lock, [this] { return FLeft == 0; });
        FJob = nullptr;
        return true;
    }

private:
    void Serve(unsigned index)
    {
        std::uint64_t seen = 0;
        std::unique_lock lock(FMutex);
        for (;;) {
            FStart.wait(lock, [&] { return FStopping || FRound != seen; });
            if (FStopping)
                return;
            seen = FRound;
            // Not counted in FLeft: with 4 parts, index 4 and up just sleep again.
            if (index >= FParts)
                continue;
            const std::function<void(unsigned)> *job = FJob;
            // Unlocked so that parts can overlap; the job outlives the call because TryRun waits
            // for FLeft.
            lock.unlock();
            (*job)(index);
            lock.lock();
            if (--FLeft == 0)
                FDone.notify_one();
        }
    }

    std::mutex FBusy; // held by the paint the crew works for
    std::mutex FMutex;
    std::condition_variable FStart, FDone;
    std::vector<std::thread> FThreads;
    const std::function<void(unsigned)> *FJob = nullptr;
    unsigned FParts = 0, FLeft = 0;
    std::uint64_t FRound = 0;
    bool FStopping = false;
};

} // namespace

unsigned PaintCrew::Size()
{
    // The processors this process may run on (its affinity, a container's
    // share), not all the machine has: more threads than those would only
    // wait for one another at every step.
    static const unsigned machine = unsigned(std::clamp(QThread::idealThreadCount(), 1, int(MaxThreads)));
    return machine;
}

void PaintCrew::Run(unsigned parts, const std::function<void(unsigned)> &job)
{
    parts = std::clamp(parts, 1u, MaxThreads);
    if (parts == 1) {
        job(0);
        return;
    }
    static Crew crew;
    if (crew.TryRun(parts, job))
        return;
    // The vector's destructor joins these threads, so job outlives their references to it.
    std::vector<std::jthread> own;
    own.reserve(parts - 1);
    for (unsigned part = 1; part < parts; ++part)
        own.emplace_back([&job, part] { job(part); });
    job(0);
}
