/*
 * Runs a background thread that wakes at a fixed interval and asks the pool to draw requested
 * grains, skipping the pass while the audio thread draws them itself.
 */
#include "engine/GrainGenThread.h"

#include "engine/GrainPool.h"

GrainGenThread::GrainGenThread (GrainPool& grainPool)
    : juce::Thread ("Nimbra: Grain Generation")
    , pool (grainPool)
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
        // Checked again after the wait, so a stop that ends the wait exits without a further pass.
        if (threadShouldExit())
            return;
        if (!idle.load (std::memory_order_relaxed))
            pool.drawRequested();
    }
}

void GrainGenThread::setAudioThreadDraws (bool audioThreadDraws) noexcept
{
    idle.store (audioThreadDraws, std::memory_order_relaxed);
}
