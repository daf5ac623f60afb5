#include "engine/RenderWorkerPool.h"

#include <thread>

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
        for (;;)
        {
            pool.wake.acquire();
            if (pool.stopping.load (std::memory_order_acquire))
                return;
            pool.work();
        }
    }

private:
    RenderWorkerPool& pool;
};

RenderWorkerPool::RenderWorkerPool() = default;

RenderWorkerPool::~RenderWorkerPool()
{
    stop();
}

void RenderWorkerPool::start()
{
    const auto wanted = juce::jlimit (0, maxWorkers, juce::SystemStats::getNumCpus() - 1);
    if (static_cast<int> (workers.size()) == wanted)
        return;

    stop();
    stopping = false;
    for (int i = 0; i < wanted; ++i)
    {
        workers.push_back (std::make_unique<Worker> (*this));
        workers.back()->startThread (juce::Thread::Priority::highest);
    }
}

void RenderWorkerPool::stop()
{
    if (workers.empty())
        return;

    stopping = true;
    wake.release (static_cast<std::ptrdiff_t> (workers.size()));
    for (auto& worker : workers)
        worker->stopThread (-1);
    workers.clear();
}

void RenderWorkerPool::run (Job job, void* context, int numItems) noexcept
{
    if (numItems <= 0)
        return;

    currentJob.store (job, std::memory_order_relaxed);
    currentContext.store (context, std::memory_order_relaxed);
    completed.store (0, std::memory_order_relaxed);
    claims.store (static_cast<std::uint64_t> (numItems) << countShift, std::memory_order_release);

    const auto helpers = std::min (static_cast<int> (workers.size()), numItems - 1);
    if (helpers > 0)
        wake.release (helpers);

    work();
    while (completed.load (std::memory_order_acquire) < numItems)
        std::this_thread::yield();
}

void RenderWorkerPool::work() noexcept
{
    for (;;)
    {
        const auto claim = claims.fetch_add (1, std::memory_order_acq_rel);
        const auto item = static_cast<int> (claim & itemMask);
        const auto count = static_cast<int> (claim >> countShift);
        if (item >= count)
            return;

        currentJob.load (std::memory_order_relaxed) (currentContext.load (std::memory_order_relaxed), item);
        completed.fetch_add (1, std::memory_order_acq_rel);
    }
}
