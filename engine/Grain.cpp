#include "engine/Grain.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double semitonesPerOctave = 12.0;
constexpr double centre = 0.5;

// Where the reach check ends a grain it has to shorten: two pieces and a little inside the
// recorded range, at either end.
constexpr double reachMargin = 2.0 * Grain::maxPieceSamples + 5.0;
// The random part of a reversed grain's start, at its widest "Delay-Warp": one piece.
constexpr double reverseScatterSamples = Grain::maxPieceSamples;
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

void Grain::prepare (const FadeTable& fade, juce::uint64 memoryRecordLength) noexcept
{
    // What the voice played before is left as it was: a draw replaces all of it before the
    // voice plays again.
    state.store (Idle, std::memory_order_relaxed);
    fadeLength = fade.getFadeLength();
    fadeWindow = fade.data();
    recordLength = memoryRecordLength;
}

void Grain::request() noexcept
{
    jassert (state.load (std::memory_order_relaxed) == Idle);
    state.store (Requested, std::memory_order_relaxed);
}

void Grain::release() noexcept
{
    state.store (Idle, std::memory_order_relaxed);
}

void Grain::draw (const GrainRequest& values, std::mt19937& generator, std::int64_t frame) noexcept
{
    jassert (state.load (std::memory_order_relaxed) == Requested ||
             state.load (std::memory_order_relaxed) == Finished);
    requested = values;
    frameClock = frame;
    played = 0;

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

    // A reversed grain starts from where the host is within the delay period, but never closer
    // to the present than any grain reads; a forward one somewhere inside the delay window.
    double offset = 0.0;
    if (r4 < static_cast<double> (grains.direction))
    {
        rate = -rate;
        offset = std::max (static_cast<double> (closestReadSamples),
                           static_cast<double> (static_cast<float> (2 * requested.syncPhase)) *
                                   static_cast<double> (1.0f - warp) +
                               reverseScatterSamples * r1 * static_cast<double> (warp));
    }
    else
    {
        const auto& window = requested.window;
        offset = window.nearDelay + (window.farDelay - window.nearDelay) * r1;
    }

    startPosition =
        saturatingInt (static_cast<double> (static_cast<float> (recordLength) - static_cast<float> (offset)));

    length = lengthFor (r2);
    if (up)
        length = saturatingInt (length / std::abs (rate));

    if (requested.frozen)
        keepWithinHeldRecording (startPosition);
    else
        keepWithinMovingRecording (startPosition);
    amplitude = amplitudeFor (r1);

    const auto spread = (r5 - centre) * static_cast<double> (grains.stereoSpread) +
                        (centre - static_cast<double> (grains.pan)) * centre + centre;
    pan = juce::jlimit (0.0f, 1.0f, static_cast<float> (spread));

    state.store (Playing, std::memory_order_relaxed);
    fitSlot();
}

void Grain::fitSlot() noexcept
{
    slotLength = std::max (length, shortestSlotSamples);
    if (played >= slotLength)
        state.store (Finished, std::memory_order_relaxed);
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
void Grain::keepWithinRecording (bool frozen, std::int64_t memoryClock) noexcept
{
    const auto before = length;
    const auto now = getPosition() - static_cast<double> (memoryClock - frameClock);
    if (frozen)
        keepWithinHeldRecording (now);
    else
        keepWithinMovingRecording (now);
    length = std::min (length, before);
    fitSlot();
}

// The read position, now at relative position now, moves by rate - 1 per output sample. It
// must end neither before the oldest recorded sample nor closer to the present than any grain
// reads.
void Grain::keepWithinMovingRecording (double now) noexcept
{
    const auto record = static_cast<double> (recordLength);
    const auto left = static_cast<double> (length - played);
    const auto reach = now + left * (rate - 1.0);
    const auto closest = record - static_cast<double> (closestReadSamples);

    if ((reach >= 0.0 && reach <= closest) || rate == 1.0)
        return;

    const auto target = reach < 0.0 ? reachMargin : record - reachMargin;
    length = played + saturatingInt ((target - now) / (rate - 1.0));
}

// The read position, now at relative position now, moves by rate per output sample. A forward
// grain must not read past the newest held sample, where the oldest audio follows; a reversed
// one must not leave the range a moving grain keeps to either.
void Grain::keepWithinHeldRecording (double now) noexcept
{
    const auto newest = static_cast<double> (recordLength) - interpolationReach;
    const auto reach = now + static_cast<double> (length - played) * rate;
    if (reach >= 0.0 && reach <= newest)
        return;

    const auto target = reach < 0.0 ? 0.0 : newest;
    length = played + saturatingInt ((target - now) / rate);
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

void Grain::fadeOut() noexcept
{
    if (length - played > fadeLength)
        length = played + static_cast<int> (fadeLength);
    fitSlot();
}

GrainBlock Grain::describe (int outputOffset, int numSamples, int numChannels, const DelayMemoryView& memory,
                            std::int64_t memoryClock) const noexcept
{
    GrainBlock block;
    block.startPosition = startPosition;
    block.rate = rate;
    // The memory has moved on since the grain's frame: the frame's origin lies that far back.
    const auto moved = (memoryClock - frameClock) % memory.length;
    block.memoryBase = memory.indexOf (-moved);
    block.firstSample = played;
    block.length = static_cast<double> (length);
    block.fadeLength = fadeLength;
    block.fadeWindow = fadeWindow;
    block.outputOffset = outputOffset;
    block.numSamples = numSamples;

    constexpr float unpannedGain = 0.5f;
    if (numChannels == 2)
        block.gains = { pan * amplitude, (1.0f - pan) * amplitude };
    else
        block.gains = { unpannedGain * amplitude, unpannedGain * amplitude };

    block.plan();
    return block;
}

void Grain::advance (int numSamples) noexcept
{
    played += numSamples;
    if (played >= slotLength)
        state.store (Finished, std::memory_order_relaxed);
}
