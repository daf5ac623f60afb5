#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class GrainPool;

// The thread that draws every grain the audio thread has requested: it wakes every 2 ms and
// makes one pass over the pool. The audio thread never waits for it: a grain that has not been
// drawn yet simply stays silent until the block after the pass.
class GrainGenThread : public juce::Thread
{
public:
    explicit GrainGenThread (GrainPool& pool);
    ~GrainGenThread() override;

    void run() override;

    // Audio thread, every block: while the host renders offline the audio thread draws its own
    // requests at once, and this thread has nothing to do.
    void setAudioThreadDraws (bool audioThreadDraws) noexcept;

    static constexpr double wakeIntervalMs = 2.0;
    static constexpr int stopTimeoutMs = 500;

private:
    GrainPool& pool;
    // Written by the audio thread, read here before each pass. Relaxed: it only decides whether
    // a pass is worth making; the pool's lock and the voices' state words order the draws.
    std::atomic<bool> idle { false };
};
