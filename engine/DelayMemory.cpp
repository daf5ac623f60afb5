#include "engine/DelayMemory.h"

#include "engine/SilentSamples.h"

void DelayMemory::prepare (int numChannels, int sampleRateInt)
{
    recordLength = static_cast<int> (memorySeconds * static_cast<float> (sampleRateInt));
    const auto length = recordLength + guardSamples;
    if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != length)
        buffer.setSize (numChannels, length);
    clear();
}

// Cleared through the raw pointers: the buffer's is-clear flag must not let this be skipped,
// since every write goes through raw pointers too.
void DelayMemory::clear() noexcept
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), buffer.getNumSamples());
    silentPositions = buffer.getNumSamples();
}

void DelayMemory::advance (int numSamples) noexcept
{
    const auto length = buffer.getNumSamples();
    basePosition += numSamples;
    while (basePosition >= length)
        basePosition -= length;
}

// The block's positions run from R - n to R - 1, in stretches that end where the buffer does
// (one or two, unless a block is longer than the whole memory).
template <typename Write>
void DelayMemory::forEachRecordedPosition (const juce::dsp::AudioBlock<float>& block, Write write) noexcept
{
    const auto numSamples = static_cast<int> (block.getNumSamples());
    const auto length = buffer.getNumSamples();
    const auto first = view().indexOf (recordLength - numSamples);
    const auto numChannels = std::min (buffer.getNumChannels(), static_cast<int> (block.getNumChannels()));
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* destination = buffer.getWritePointer (channel);
        const auto* source = block.getChannelPointer (static_cast<size_t> (channel));
        for (int done = 0, index = first; done < numSamples; index = 0)
        {
            const auto count = std::min (numSamples - done, length - index);
            write (destination + index, source + done, count);
            done += count;
        }
    }
}

juce::dsp::AudioBlock<float>
DelayMemory::recordedChannelsOf (const juce::dsp::AudioBlock<float>& block) const noexcept
{
    const auto numChannels = std::min (static_cast<size_t> (buffer.getNumChannels()), block.getNumChannels());
    return block.getSubsetChannelBlock (0, numChannels);
}

void DelayMemory::record (const juce::dsp::AudioBlock<float>& input) noexcept
{
    forEachRecordedPosition (input, [] (float* stored, const float* samples, int count)
                             { juce::FloatVectorOperations::copy (stored, samples, count); });

    // A channel the block does not cover keeps what it held, which may not be silent.
    const auto numSamples = static_cast<int> (input.getNumSamples());
    const auto coversEveryChannel = input.getNumChannels() >= static_cast<size_t> (buffer.getNumChannels());
    if (coversEveryChannel && SilentSamples::holdsOnlyZeros (recordedChannelsOf (input)))
        silentPositions = std::min (silentPositions + numSamples, buffer.getNumSamples());
    else
        silentPositions = 0;
}

// Adding zeros leaves a zero a zero, so only a block with sound in it (and some feedback to
// carry it) counts against the silence.
void DelayMemory::addFeedback (const juce::dsp::AudioBlock<float>& output, float amount) noexcept
{
    forEachRecordedPosition (
        output, [amount] (float* stored, const float* samples, int count)
        { juce::FloatVectorOperations::addWithMultiply (stored, samples, amount, count); });

    if (amount != 0.0f && !SilentSamples::holdsOnlyZeros (recordedChannelsOf (output)))
        silentPositions = 0;
}

// The current block recorded relative positions R - n to R - 1; the next blocks write R, R + 1
// and on, which wrap around onto -2048, -2047 and on.
DelayMemoryView DelayMemory::view() const noexcept
{
    return { buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples(), basePosition };
}
