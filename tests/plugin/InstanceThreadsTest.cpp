#include "engine/RenderWorkerPool.h"
#include "parameters/ParameterIds.h"
#include "plugin/NimbraAudioProcessor.h"
#include "tests/support/ParameterHelpers.h"
#include "tests/support/ProcessUsage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocksPerInstance = 20;
constexpr int sessionSize = 8;

// An instance prepared for playback that has played a while at the heaviest density with its
// grains rendered on the pool, so every thread it would ever start runs by now.
std::unique_ptr<NimbraAudioProcessor> playingInstance()
{
    auto instance = std::make_unique<NimbraAudioProcessor>();
    instance->setNonRealtime (false);
    instance->prepareToPlay (sampleRate, blockSize);
    instance->multiThreading = true;
    nimbra::test::setParameter (instance->getValueTreeState(), ParameterIds::density, 128.0f);

    juce::Random random { 3 };
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < blocksPerInstance; ++block)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        instance->processBlock (buffer, midi);
    }
    return instance;
}
} // namespace

// A session is many instances in one process: they share one render pool of at most one
// worker per core beyond the audio thread's, and none starts a thread of its own.
TEST (InstanceThreads, InstancesInOneProcessShareTheRenderThreadsAndStartNoneOfTheirOwn)
{
    std::vector<std::unique_ptr<NimbraAudioProcessor>> session;
    session.push_back (playingInstance());
    const auto withOne = ProcessUsage::threadCount();
    ASSERT_GT (withOne, 0);

    while (static_cast<int> (session.size()) < sessionSize)
        session.push_back (playingInstance());
    EXPECT_LE (ProcessUsage::threadCount(), withOne);

    const juce::SharedResourcePointer<RenderWorkerPool> pool;
    EXPECT_EQ (pool->getNumWorkers(),
               std::clamp (juce::SystemStats::getNumCpus() - 1, 0, RenderWorkerPool::maxWorkers));
}
