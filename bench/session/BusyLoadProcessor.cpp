#include "bench/session/BusyLoadProcessor.h"

#include "tests/support/ProcessUsage.h"

#include <atomic>
#include <semaphore>

namespace
{
constexpr int stopTimeoutMs = 1000;
} // namespace

// Waits for a block to begin, then stays busy as long as the audio thread does. A block that
// begins while it is still busy from the last one is taken once it is done.
class BusyLoadProcessor::Helper : public juce::Thread
{
public:
    explicit Helper (const BusyLoadProcessor& load)
        : juce::Thread ("Busy load helper")
        , owner (load)
    {
    }

    ~Helper() override
    {
        signalThreadShouldExit();
        begin.release();
        stopThread (stopTimeoutMs);
    }

    void startBlock() noexcept
    {
        if (!pending.exchange (true))
            begin.release();
    }

    void run() override
    {
        while (!threadShouldExit())
        {
            begin.acquire();
            if (threadShouldExit())
                return;
            pending = false;
            owner.stayBusy();
        }
    }

private:
    const BusyLoadProcessor& owner;
    // Set by the audio thread when it releases the helper, cleared by the helper when it
    // starts: at most one release waits, however far the helper falls behind.
    std::atomic<bool> pending { false };
    std::counting_semaphore<> begin { 0 };
};

BusyLoadProcessor::BusyLoadProcessor (double busySecondsPerBlock, bool withHelper)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , busySeconds (busySecondsPerBlock)
    , helped (withHelper)
{
}

BusyLoadProcessor::~BusyLoadProcessor() = default;

void BusyLoadProcessor::prepareToPlay (double, int)
{
    if (helped && helper == nullptr)
    {
        helper = std::make_unique<Helper> (*this);
        helper->startThread();
    }
}

void BusyLoadProcessor::releaseResources()
{
    helper.reset();
}

void BusyLoadProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    if (helper != nullptr)
        helper->startBlock();
    stayBusy();
}

// Busy for processor time rather than wall-clock time, so the cost is known even while other
// processes take turns on the same core: then only the block's duration grows.
void BusyLoadProcessor::stayBusy() const noexcept
{
    const auto end = ProcessUsage::threadCpuSeconds() + busySeconds;
    while (ProcessUsage::threadCpuSeconds() < end)
    {
    }
}
