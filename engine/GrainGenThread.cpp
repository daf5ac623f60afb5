#include "engine/GrainGenThread.h"

#include "engine/GrainEngine.h"

GrainGenThread::GrainGenThread (GrainEngine& owner, juce::CriticalSection& lock)
    : juce::Thread ("Nimbra: Grain Generation")
    , engine (&owner)
    , grainLock (&lock)
{
}

GrainGenThread::~GrainGenThread()
{
    stopThread (stopTimeoutMs);
}

void GrainGenThread::run()
{
    while (!threadShouldExit())
    {
        wait (wakeIntervalMs);
        if (threadShouldExit())
            return;
        if (!audioThreadDraws.load (std::memory_order_relaxed))
            drawRequestedGrains();
    }
}

// The values are read before the lock, so every grain drawn in one pass shares them.
void GrainGenThread::drawRequestedGrains()
{
    const auto published = readPublished();
    const juce::ScopedLock lock (*grainLock);
    engine->drawRequestedGrains (published);
}

PublishedValues GrainGenThread::readPublished() const noexcept
{
    return { warpCurve.load(), nearDelay.load(), farDelay.load(), syncPhase.load() };
}
