#include "engine/DelayMemory.h"

#include "engine/SilentSamples.h"

#include <bit>

void DelayMemory::prepare (int numChannels, int sampleRateInt)
{
    recordLength = static_cast<int> (memorySeconds * static_cast<float> (sampleRateInt));
    const auto length = recordLength + guardSamples;
    if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != length)
        buffer.setSize (numChannels, length);
    spliceLength = static_cast<int> (spliceSeconds * sampleRateInt);
    clear();
}

// Cleared through the raw pointers: the buffer's is-clear flag must not let this be skipped,
// since every write goes through raw pointers too.
void DelayMemory::clear() noexcept
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), buffer.getNumSamples());
    silentPositions = buffer.getNumSamples();
    splicedSamples = spliceLength;
    lastSpliceCount = 0;
}

void DelayMemory::advance (int numSamples) noexcept
{
    const auto length = buffer.getNumSamples();
    clock += numSamples;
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
            write (destination + index, source + done, count, done);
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
    forEachRecordedPosition (input, [] (float* stored, const float* samples, int count, int)
                             { juce::FloatVectorOperations::copy (stored, samples, count); });

    // A channel the block does not cover keeps what it held, which may not be silent.
    const auto numSamples = static_cast<int> (input.getNumSamples());
    const auto coversEveryChannel = input.getNumChannels() >= static_cast<size_t> (buffer.getNumChannels());
    if (coversEveryChannel && SilentSamples::holdsOnlyZeros (recordedChannelsOf (input)))
        silentPositions = std::min (silentPositions + numSamples, buffer.getNumSamples());
    else
        silentPositions = 0;

    lastSpliceCount = 0;
    if (splicedSamples < spliceLength)
        spliceRecorded (numSamples, static_cast<int> (recordedChannelsOf (input).getNumChannels()));
}

// A silent memory holds no step to join.
void DelayMemory::resumeAfterHold() noexcept
{
    heldNewest = view().indexOf (recordLength - 1);
    splicedSamples = isSilent() ? spliceLength : 0;
}

// Position m after the newest held sample fades from the held audio turned about its newest
// sample (2 y(h) - y(h - m - 1): the held audio played backwards from its end and upside down
// around it, so the two meet at one value with one slope) into the input, along a raised cosine
// that starts and ends flat.
void DelayMemory::spliceRecorded (int numSamples, int numChannels) noexcept
{
    constexpr std::uint32_t magnitudeBits = 0x7fffffffu;
    lastSpliceStart = splicedSamples;
    lastSpliceCount = std::min (numSamples, spliceLength - splicedSamples);
    std::uint32_t writtenBits = 0;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        const auto newestHeld = samples[heldNewest];
        for (int i = 0; i < lastSpliceCount; ++i)
        {
            const auto m = lastSpliceStart + i;
            const auto fadeIn = spliceFadeAt (m);
            auto& written = samples[splicedIndexOf (m)];
            const auto turned =
                2.0f * newestHeld - samples[wrapped (static_cast<std::int64_t> (heldNewest) - 1 - m)];
            written = fadeIn * written + (1.0f - fadeIn) * turned;
            writtenBits |= std::bit_cast<std::uint32_t> (written);
        }
    }
    splicedSamples += lastSpliceCount;
    if ((writtenBits & magnitudeBits) != 0)
        silentPositions = 0;
}

float DelayMemory::spliceFadeAt (int m) const noexcept
{
    return static_cast<float> (
        0.5 * (1.0 - std::cos (juce::MathConstants<double>::pi * (m + 1) / (spliceLength + 1))));
}

int DelayMemory::splicedIndexOf (int m) const noexcept
{
    return wrapped (static_cast<std::int64_t> (heldNewest) + 1 + m);
}

int DelayMemory::wrapped (std::int64_t index) const noexcept
{
    const auto length = static_cast<std::int64_t> (buffer.getNumSamples());
    return static_cast<int> ((index % length + length) % length);
}

// Adding zeros leaves a zero a zero, so only a block with sound in it (and some feedback to
// carry it) counts against the silence.
//
// Where the last record joined held audio, the feedback fades in along with the input: the held
// audio mirrored there already carries the feedback of its own time.
void DelayMemory::addFeedback (const juce::dsp::AudioBlock<float>& output, const BlockRamp& amount) noexcept
{
    const auto numSamples = static_cast<int> (output.getNumSamples());
    const auto spliced = std::min (lastSpliceCount, numSamples);
    if (spliced < numSamples && amount.isConstant())
        forEachRecordedPosition (
            output.getSubBlock (static_cast<size_t> (spliced)),
            [constant = amount.to] (float* stored, const float* samples, int count, int)
            { juce::FloatVectorOperations::addWithMultiply (stored, samples, constant, count); });
    else if (spliced < numSamples)
        forEachRecordedPosition (
            output.getSubBlock (static_cast<size_t> (spliced)),
            [&amount, spliced] (float* stored, const float* samples, int count, int first)
            {
                for (int i = 0; i < count; ++i)
                    stored[i] += samples[i] * amount.at (spliced + first + i);
            });

    const auto channels = recordedChannelsOf (output);
    for (size_t channel = 0; spliced > 0 && channel < channels.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (static_cast<int> (channel));
        const auto* fed = channels.getChannelPointer (channel);
        for (int i = 0; i < spliced; ++i)
        {
            const auto m = lastSpliceStart + i;
            samples[splicedIndexOf (m)] += spliceFadeAt (m) * amount.at (i) * fed[i];
        }
    }

    if (!amount.isZero() && !SilentSamples::holdsOnlyZeros (recordedChannelsOf (output)))
        silentPositions = 0;
}

// The current block recorded relative positions R - n to R - 1; the next blocks write R, R + 1
// and on, which wrap around onto -2048, -2047 and on.
DelayMemoryView DelayMemory::view() const noexcept
{
    return { buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples(), basePosition };
}
