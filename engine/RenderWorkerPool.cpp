#include "engine/RenderWorkerPool.h"

#include <thread>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
#include <immintrin.h>
#endif

namespace
{
// One polite spin: lets the sibling hyper-thread run and saves power, without a system call.
void relax() noexcept
{
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}
} // namespace

class RenderWorkerPool::Worker : public juce::Thread
{
public:
    explicit Worker (RenderWorkerPool& owner)
        : juce::Thread ("Nimbra: Grain Rendering")
        , pool (owner)
    {
    }

    void run() override
    {
        const auto spinTicks = juce::Time::secondsToHighResolutionTicks (spinTimeMs / 1000.0);
        auto idleSince = juce::Time::getHighResolutionTicks();
        while (!pool.stopping.load (std::memory_order_acquire))
        {
            if (pool.work())
                idleSince = juce::Time::getHighResolutionTicks();
            else if (juce::Time::getHighResolutionTicks() - idleSince < spinTicks)
                relax();
            else
            {
                sleep();
                idleSince = juce::Time::getHighResolutionTicks();
            }
        }
    }

    // Called by run() (the audio thread) after publishing a job: wakes this worker if it sleeps.
    void wakeIfAsleep() noexcept
    {
        if (asleep.load (std::memory_order_seq_cst) && asleep.exchange (false, std::memory_order_seq_cst))
            wake.release();
    }

    void wakeForStop() noexcept { wake.release(); }

private:
    // asleep is written before claims is read here, and claims before asleep in run(), both
    // sequentially consistent: either this worker sees the new job, or run() sees it asleep
    // and releases it. Whoever clears the flag owns the one release, so the semaphore never
    // holds more than the stop request's extra count.
    void sleep() noexcept
    {
        asleep.store (true, std::memory_order_seq_cst);
        if (pool.hasWork() || pool.stopping.load (std::memory_order_seq_cst))
            if (asleep.exchange (false, std::memory_order_seq_cst))
                return;
        wake.acquire();
    }

    RenderWorkerPool& pool;
    std::atomic<bool> asleep { false };
    std::counting_semaphore<> wake { 0 };
};

RenderWorkerPool::RenderWorkerPool() = default;

RenderWorkerPool::~RenderWorkerPool()
{
    stop();
}

void RenderWorkerPool::start()
{
    const juce::ScopedLock scoped (startLock);
    if (!workers.empty())
        return;

    const auto wanted = juce::jlimit (0, maxWorkers, juce::SystemStats::getNumCpus() - 1);
    for (int i = 0; i < wanted; ++i)
    {
        workers.push_back (std::make_unique<Worker> (*this));
        workers.back()->startThread (juce::Thread::Priority::highest);
    }
    numWorkers.store (wanted, std::memory_order_release);
}

void RenderWorkerPool::stop()
{
    numWorkers.store (0, std::memory_order_relaxed);
    if (workers.empty())
        return;

    stopping = true;
    for (auto& worker : workers)
        worker->wakeForStop();
    for (auto& worker : workers)
        worker->stopThread (-1);
    workers.clear();
}

void RenderWorkerPool::run (Job job, const void* context, int numItems) noexcept
{
    if (numItems <= 0)
        return;

    if (jobRunning.exchange (true, std::memory_order_acquire))
    {
        for (int item = 0; item < numItems; ++item)
            job (context, item);
        return;
    }

    currentJob.store (job, std::memory_order_relaxed);
    currentContext.store (context, std::memory_order_relaxed);
    completed.store (0, std::memory_order_relaxed);
    claims.store (static_cast<std::uint64_t> (numItems) << countShift, std::memory_order_seq_cst);

    const auto helpers = std::min (getNumWorkers(), numItems - 1);
    for (int i = 0; i < helpers; ++i)
        workers[static_cast<size_t> (i)]->wakeIfAsleep();

    work();
    while (completed.load (std::memory_order_acquire) < numItems)
        relax();
    jobRunning.store (false, std::memory_order_release);
}

bool RenderWorkerPool::hasWork() const noexcept
{
    const auto claim = claims.load (std::memory_order_seq_cst);
    return (claim & itemMask) < (claim >> countShift);
}

bool RenderWorkerPool::work() noexcept
{
    auto ranAny = false;
    while (hasWork())
    {
        const auto claim = claims.fetch_add (1, std::memory_order_acq_rel);
        const auto item = static_cast<int> (claim & itemMask);
        const auto count = static_cast<int> (claim >> countShift);
        if (item >= count)
            break;

        currentJob.load (std::memory_order_relaxed) (currentContext.load (std::memory_order_relaxed), item);
        completed.fetch_add (1, std::memory_order_acq_rel);
        ranAny = true;
    }
    return ranAny;
}
