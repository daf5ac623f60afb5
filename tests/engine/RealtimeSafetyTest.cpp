// Counts heap allocations made on the audio thread while the block chain renders.

#include "engine/BlockChain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool countingThisThread = false;
std::atomic<int> allocationsWhileCounting { 0 };

void* allocate (std::size_t size)
{
    if (countingThisThread)
        ++allocationsWhileCounting;
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void operator delete (void* memory) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory) noexcept
{
    std::free (memory);
}
void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}
void operator delete[] (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

namespace
{
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() { countingThisThread = true; }
    ~ScopedAllocationCount() { countingThisThread = false; }
};
} // namespace

TEST (RealtimeSafety, ProcessAllocatesNothingOnEitherPathAtAnyDensity)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int blocksPerCase = 120;

    for (const auto multiThreading : { false, true })
        for (const auto density : { 1, 12, 64, 128 })
        {
            BlockChain chain;
            chain.prepare ({ sampleRate, blockSize, 2 }, {});
            EngineSettings settings;
            settings.multiThreading = multiThreading;
            settings.grains.density = density;
            settings.echoFeedback = 0.5f;
            settings.grains.feedback = 0.5f;
            settings.delay = DelayTime::free (0.3f, sampleRate);

            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::Random random { 5 };
            allocationsWhileCounting = 0;

            for (int block = 0; block < blocksPerCase; ++block)
            {
                // Keep both filters gliding, so coefficients are recomputed in most blocks, and
                // ask for the clear action now and then.
                settings.lowPassHz = block % 2 == 0 ? 300.0f : 9000.0f;
                settings.highPassHz = settings.lowPassHz / 10.0f;
                if (block % 40 == 39)
                    chain.requestClear();
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, random.nextFloat() - 0.5f);

                const ScopedAllocationCount counting;
                const juce::ScopedNoDenormals noDenormals;
                chain.process (juce::dsp::AudioBlock<float> (buffer), settings);
            }

            EXPECT_EQ (allocationsWhileCounting.load(), 0)
                << (multiThreading ? "parallel" : "serial") << ", density " << density;
            juce::Thread::sleep (5);
        }
}
