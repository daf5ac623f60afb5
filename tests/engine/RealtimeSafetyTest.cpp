// Counts heap allocations made on the audio thread while the processor renders.

#include "plugin/NimbraAudioProcessor.h"
#include "plugin/ParameterIds.h"
#include "tests/support/ParameterHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Thread-local, so only allocations made on the thread that sets it are counted; allocations on
// any other thread pass through uncounted.
thread_local bool countingThisThread = false;
std::atomic<int> allocationsWhileCounting { 0 };

// Each call made while the flag is set adds one to the count, whatever its size. The count is
// reset to zero before each case and read once after that case's blocks.
void* allocate (std::size_t size)
{
    if (countingThisThread)
        ++allocationsWhileCounting;
    // A zero-byte request asks malloc for one byte, so that an empty allocation does not return
    // null and get taken for a failure.
    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
} // namespace

// Replacing the global plain and array forms sends those new expressions anywhere in the test
// binary through allocate, including the ones inside the processor and the framework.
void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
// Every delete form frees with std::free to match the malloc in allocate; the sized forms ignore
// the size.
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
namespace id = ParameterIds;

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

    // Each of the eight combinations of path and density gets a fresh processor.
    for (const auto multiThreading : { false, true })
        for (const auto density : { 1.0f, 12.0f, 64.0f, 128.0f })
        {
            NimbraAudioProcessor processor;
            // Prepared before any counting starts, so whatever preparing allocates is not counted.
            processor.prepareToPlay (sampleRate, blockSize);
            processor.multiThreading = multiThreading;
            nimbra::test::setParameter (processor.getValueTreeState(), id::density, density);
            nimbra::test::setParameter (processor.getValueTreeState(), id::feedback1, 0.5f);
            nimbra::test::setParameter (processor.getValueTreeState(), id::feedback2, 0.5f);

            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random { 5 };
            allocationsWhileCounting = 0;

            for (int block = 0; block < blocksPerCase; ++block)
            {
                // Keep both filters gliding, so coefficients are recomputed in most blocks.
                const auto cutoff = block % 2 == 0 ? 300.0f : 9000.0f;
                nimbra::test::setParameter (processor.getValueTreeState(), id::loPassFreq, cutoff);
                nimbra::test::setParameter (processor.getValueTreeState(), id::hiPassFreq, cutoff / 10.0f);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, random.nextFloat() - 0.5f);

                // Constructed only after the parameters and input are set, so only processBlock is
                // counted. Its destructor stops the counting at the end of each block, before the
                // next setParameter calls.
                const ScopedAllocationCount counting;
                processor.processBlock (buffer, midi);
            }

            EXPECT_EQ (allocationsWhileCounting.load(), 0)
                << (multiThreading ? "parallel" : "serial") << ", density " << density;
            juce::Thread::sleep (5);
        }
}
