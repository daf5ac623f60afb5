#include "engine/Grain.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double fadeSeconds = 0.05;
constexpr double semitonesPerOctave = 12.0;
constexpr double centre = 0.5;

// Keeps the reach check's corrected start at least two blocks (and a little) inside the memory.
constexpr double reachBlocks = 2.0;
constexpr double reachMargin = 5.0;
// The interpolator reads up to two positions past the read position: a held grain keeps them
// at or before the newest held sample.
constexpr double interpolationReach = 3.0;

int saturatingInt (double value) noexcept
{
    constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());
    if (!(value > lowest))
        return std::numeric_limits<int>::min();
    if (!(value < highest))
        return std::numeric_limits<int>::max();
    return static_cast<int> (value);
}
} // namespace

void Grain::prepare (double sampleRate, juce::uint32 maximumBlockSize,
                     juce::uint64 memoryRecordLength) noexcept
{
    // What the voice played before is left as it was: a request and a draw replace all of it
    // before the voice plays again.
    state.store (Idle, std::memory_order_relaxed);
    maxBlockSize = maximumBlockSize;
    fadeLength = sampleRate * fadeSeconds;
    recordLength = memoryRecordLength;
}

void Grain::request (const GrainRequest& values) noexcept
{
    jassert (state.load (std::memory_order_relaxed) != Requested &&
             state.load (std::memory_order_relaxed) != Playing);
    requested = values;
    state.store (Requested, std::memory_order_relaxed);
}

void Grain::release() noexcept
{
    state.store (Idle, std::memory_order_relaxed);
}

void Grain::draw (std::mt19937& generator) noexcept
{
    std::uniform_real_distribution<double> unit { 0.0, 1.0 };
    const auto& grains = requested.grains;
    const auto r1 = unit (generator);
    const auto r2 = unit (generator);
    const auto r3 = unit (generator);
    const auto r4 = unit (generator);
    const auto r5 = unit (generator);

    const auto warp = grains.delayWarp;
    rate = std::exp2 (
        ((r3 - centre) * static_cast<double> (grains.pitchSpread) + static_cast<double> (grains.pitch)) /
        semitonesPerOctave);
    const auto up = rate > 1.0;

    // A reversed grain starts from where the host is within the delay period; a forward one
    // somewhere inside the delay window.
    double offset = 0.0;
    if (r4 < static_cast<double> (grains.direction))
    {
        rate = -rate;
        offset = static_cast<double> (static_cast<float> (2 * requested.syncPhase)) *
                     static_cast<double> (1.0f - warp) +
                 static_cast<double> (maxBlockSize) * r1 * static_cast<double> (warp);
    }
    else
    {
        const auto& window = requested.window;
        offset = window.nearDelay + (window.farDelay - window.nearDelay) * r1;
    }

    startPosition =
        saturatingInt (static_cast<double> (static_cast<float> (recordLength) - static_cast<float> (offset)));
    position = startPosition;

    remaining = lengthFor (r2);
    if (up)
        remaining = saturatingInt (remaining / std::abs (rate));

    if (requested.frozen)
        keepWithinHeldRecording();
    else
        keepWithinMovingRecording();
    amplitude = amplitudeFor (r1);

    const auto spread = (r5 - centre) * static_cast<double> (grains.stereoSpread) +
                        (centre - static_cast<double> (grains.pan)) * centre + centre;
    pan = juce::jlimit (0.0f, 1.0f, static_cast<float> (spread));

    state.store (Playing, std::memory_order_relaxed);
}

// A forward grain lasts between half the near delay and the far delay, a reversed one
// between the near and the far delay, both scaled by "Length".
int Grain::lengthFor (double r2) const noexcept
{
    const auto& window = requested.window;
    const auto shortest = static_cast<float> (window.nearDelay * (rate > 0.0 ? centre : 1.0));
    const auto span = static_cast<double> (static_cast<float> (window.farDelay) - shortest);
    return saturatingInt ((span * r2 + static_cast<double> (shortest)) *
                          static_cast<double> (requested.grains.length));
}

// A grain that would leave the recorded range before its end is shortened so that it stops
// inside it. Where it goes depends on the memory: it moves the grain back by one position per
// output sample while it records, and holds still while frozen. A grain that is playing when
// the recording stops or starts again is checked afresh, since its way through the memory stays
// the same but the recorded range around it does not.
void Grain::keepWithinRecording (bool frozen) noexcept
{
    const auto before = remaining;
    if (frozen)
        keepWithinHeldRecording();
    else
        keepWithinMovingRecording();
    remaining = std::min (remaining, before);
}

// The read position moves by rate - 1 per output sample, the memory's moves coming in whole
// blocks.
void Grain::keepWithinMovingRecording() noexcept
{
    const auto block = static_cast<double> (maxBlockSize);
    const auto record = static_cast<double> (recordLength);
    const auto wholeBlocks = block - (remaining % static_cast<int> (maxBlockSize)) + remaining;
    const auto reach = remaining * rate + position - wholeBlocks;
    const auto margin = reachBlocks * block + reachMargin;

    if ((reach >= 0.0 && reach < record) || rate == 1.0)
        return;

    const auto target = reach < margin ? margin : std::min (record - margin, reach);
    remaining = saturatingInt ((target - position) / (rate - 1.0));
}

// The read position moves by rate per output sample. A forward grain must not read past the
// newest held sample, where the oldest audio follows; a reversed one must not leave the range a
// moving grain keeps to either.
void Grain::keepWithinHeldRecording() noexcept
{
    const auto newest = static_cast<double> (recordLength) - interpolationReach;
    const auto reach = position + remaining * rate;
    if (reach >= 0.0 && reach <= newest)
        return;

    const auto target = reach < 0.0 ? 0.0 : newest;
    remaining = saturatingInt ((target - position) / rate);
}

float Grain::amplitudeFor (double r1) const noexcept
{
    const auto curve = requested.window.warpCurve;
    const auto feedback = requested.grains.feedback;
    const auto q = static_cast<float> (2.0 * (r1 - centre));
    const auto s = q * q * (curve - 1.0f);
    const auto top =
        (static_cast<double> (curve) * r1 - static_cast<double> (s)) * static_cast<double> (feedback - 1.0f) +
        1.0;

    // About 1 + ln N: more voices, quieter grains.
    const auto voices = static_cast<float> (requested.grains.density) - 1.0f;
    const auto bottom = 1.0f + juce::dsp::FastMathApproximations::logNPlusOne (voices);
    return static_cast<float> (top / static_cast<double> (bottom));
}

void Grain::shift (int numSamples) noexcept
{
    startPosition -= numSamples;
    position -= numSamples;
}

void Grain::fadeOut() noexcept
{
    if (remaining > fadeLength)
        remaining = static_cast<int> (fadeLength);
}

GrainBlock Grain::describeBlock (int numSamples, int numChannels) const noexcept
{
    GrainBlock block;
    block.position = position;
    block.rate = rate;
    block.startPosition = startPosition;
    block.remaining = static_cast<double> (remaining);
    block.fadeLength = fadeLength;
    block.numSamples = samplesPlayedIn (numSamples);

    constexpr float unpannedGain = 0.5f;
    if (numChannels == 2)
        block.gains = { pan * amplitude, (1.0f - pan) * amplitude };
    else
        block.gains = { unpannedGain * amplitude, unpannedGain * amplitude };

    block.plan();
    return block;
}

void Grain::finishBlock (const GrainBlock& block) noexcept
{
    advance (block.numSamples);
}

void Grain::skipBlock (int numSamples) noexcept
{
    advance (samplesPlayedIn (numSamples));
}

void Grain::advance (int samplesPlayed) noexcept
{
    remaining -= samplesPlayed;
    position += samplesPlayed * rate;
    if (remaining <= 0)
    {
        state.store (Finished, std::memory_order_relaxed);
    }
}
