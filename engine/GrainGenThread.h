#pragma once

#include "engine/DelayMemoryView.h"

#include <juce_core/juce_core.h>

#include <atomic>

class GrainEngine;

// The worker that draws every grain the audio thread has marked Requested. It wakes every
// 2 ms, reads the four values the audio thread published with one load each, and draws all
// requested grains of the pool under the engine's grain lock. The audio thread never waits
// for it: a grain that has not been drawn yet simply stays silent until the next block.
class GrainGenThread : public juce::Thread
{
public:
    GrainGenThread (GrainEngine& engine, juce::CriticalSection& grainLock);
    ~GrainGenThread() override;

    void run() override;

    // One pass over the pool, as the thread makes every 2 ms.
    void drawRequestedGrains();

    // Written by the audio thread once per block (atomic exchange), read here (plain loads).
    std::atomic<float> warpCurve { 0.0f };
    std::atomic<int> nearDelay { 0 };
    std::atomic<int> farDelay { 0 };
    std::atomic<int> syncPhase { 0 };
    // Set while the host renders offline: the audio thread then draws every grain it requests
    // before it lets go of the lock, and this thread has nothing to do.
    std::atomic<bool> audioThreadDraws { false };

    static constexpr double wakeIntervalMs = 2.0;
    static constexpr int stopTimeoutMs = 500;

private:
    PublishedValues readPublished() const noexcept;

    GrainEngine* const engine;
    juce::CriticalSection* const grainLock;
};
