#pragma once

// The grain sample loop, written so the compiler can vectorise it over output samples while
// every sample keeps the exact roundings of the plain per-sample loop. Included by the files
// that instantiate it once per instruction set; everything here is inlined into those.
//
// What makes vectorising it exact:
// - every sample's position, startPosition + j * rate, and windows depend on the grain's own
//   sample count j alone, so samples are independent of each other;
// - the window is taken only near the two fades, since it is exactly 1 elsewhere and
//   1 * 1 * v equals v; likewise only the fade a sample lies in is taken, unless it lies in
//   both. Within a fade it is loaded from the grain's fade table, which holds the window's
//   exact value at every whole sample a fade can ask for;
// - the wrap of the circular memory is resolved once per chunk, not once per read;
// - a grain at unit rate from a whole position (every grain while "Pitch" and its spread are 0)
//   reads consecutive samples at one phase, so its taps are loaded straight from the memory;
// - both output channels share position, phase and window; each keeps its own final
//   multiply-add, rounded to float exactly as the plain loop does;
// - every operation is a single IEEE operation in the plain loop's order, and the build keeps
//   multiply-adds uncontracted, so wider vectors change no rounding.
//
// Real-time: no allocation, no locks; the scratch lives on the stack.

#include "engine/DelayMemoryView.h"
#include "engine/GrainBlock.h"
#include "engine/GrainRenderer.h"
#include "engine/KernelTargets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace GrainKernel
{
// Output samples per chunk: small enough for the scratch to stay in L1, large enough to
// amortise the per-chunk wrap test.
constexpr int chunkSize = 128;
constexpr int taps = 4;
constexpr int maxLanes = 2;

constexpr double centre = 0.5;

// The 4-point, 2nd-order interpolator optimised for 2x oversampled input, in z-form.
constexpr double evenWeight1 = 0.42334633257225274;
constexpr double evenWeight2 = 0.07668732202139628;
constexpr double oddWeight1 = 0.26126047291143606;
constexpr double oddWeight2 = 0.24778879018226652;
constexpr double curveWeight2 = 0.21303593243799016;
constexpr double curveWeight1 = 0.21343978756177684;

// Positions whose magnitude stays below this truncate through 32-bit integers, which every
// vector instruction set converts in one instruction.
constexpr double narrowPositionLimit = 1073741824.0; // 2^30

using Output = GrainRenderer::Output;

NIMBRA_ALWAYS_INLINE double interpolate (double yBefore, double y0, double y1, double y2, double z) noexcept
{
    const auto even1 = y1 + y0;
    const auto odd1 = y1 - y0;
    const auto even2 = y2 + yBefore;
    const auto odd2 = y2 - yBefore;
    const auto c0 = even1 * evenWeight1 + even2 * evenWeight2;
    const auto c1 = odd1 * oddWeight1 + odd2 * oddWeight2;
    const auto c2 = even2 * curveWeight2 - even1 * curveWeight1;
    return (c2 * z + c1) * z + c0;
}

// The four taps of every sample of a chunk and lane, side by side as they lie in the memory:
// one 16-byte copy per sample, which the arithmetic de-interleaves with vector permutes. (One
// row per tap measured slower on both code paths: it takes four scalar stores per sample.)
struct Taps
{
    alignas (64) float values[maxLanes][chunkSize * taps];

    static constexpr int at (int sample, int tap) noexcept { return sample * taps + tap; }
};

struct Scratch
{
    alignas (64) double positions[chunkSize];
    alignas (64) double phases[chunkSize];
    alignas (64) std::int64_t wideIndices[chunkSize];
    alignas (64) int indices[chunkSize];
    alignas (64) double windows[chunkSize];
    // The chunk's window values: the fade-in's lie in the fade table as they are, in order;
    // the others are computed into windows.
    const double* window = windows;
    Taps taps;
};

struct Lane
{
    const float* memory;
    float* output;
    double gain;
};

// The positions of the stretch's samples first to first + count - 1.
NIMBRA_ALWAYS_INLINE void fillPositions (const GrainBlock& grain, int first, int count,
                                         double* positions) noexcept
{
    for (int i = 0; i < count; ++i)
        positions[i] = grain.positionAt (first + i);
}

// k = trunc(p) and z = p - k - 0.5; trunc through int equals the plain loop's trunc through
// int64 for every position below narrowPositionLimit.
NIMBRA_ALWAYS_INLINE void fillNarrowPhases (Scratch& scratch, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const auto p = scratch.positions[i];
        const auto k = static_cast<int> (p);
        scratch.indices[i] = k;
        scratch.phases[i] = p - static_cast<double> (k) - centre;
    }
}

NIMBRA_ALWAYS_INLINE void fillWidePhases (Scratch& scratch, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const auto p = scratch.positions[i];
        const auto k = static_cast<std::int64_t> (p);
        scratch.wideIndices[i] = k;
        scratch.phases[i] = p - static_cast<double> (k) - centre;
    }
}

// Which fades a run of samples lies in. Where one of the two windows is exactly 1, the plain
// loop's product of both equals the other one alone, so only that one is computed.
enum class Fades
{
    none,
    fadeIn,
    fadeOut,
    both
};

template <Fades fades>
NIMBRA_ALWAYS_INLINE void fillWindows (const GrainBlock& grain, Scratch& scratch, int first,
                                       int count) noexcept
{
    // Within a fade the grain's sample count and its distance from the end index the table
    // directly; the caller keeps every sample of a fade segment inside the fade.
    const auto* table = grain.fadeWindow;
    const auto sinceStart = grain.firstSample + first;
    if constexpr (fades == Fades::fadeIn)
    {
        scratch.window = table + sinceStart;
        return;
    }

    const auto untilEnd = static_cast<int> (grain.length) - sinceStart;
    for (int i = 0; i < count; ++i)
    {
        if constexpr (fades == Fades::fadeOut)
            scratch.windows[i] = table[untilEnd - i];
        else
            scratch.windows[i] = table[untilEnd - i] * table[sinceStart + i];
    }
    scratch.window = scratch.windows;
}

// Reads are monotonic in the chunk, so its first and last index bound all of them. If they all
// fall in one turn of the circular memory (a long grain's coordinates may lie several turns
// on), one origin serves every read of the chunk; only a chunk that straddles the memory's end
// needs the wrap per read.
NIMBRA_ALWAYS_INLINE bool findOrigin (const DelayMemoryView& view, std::ptrdiff_t a, std::ptrdiff_t b,
                                      std::ptrdiff_t& origin) noexcept
{
    const auto base = static_cast<std::ptrdiff_t> (view.base);
    const auto length = static_cast<std::ptrdiff_t> (view.length);
    const auto lowest = base + std::min (a, b) - 1;
    const auto highest = base + std::max (a, b) + taps - 2;
    const auto turns = lowest >= 0 ? lowest / length : -((length - 1 - lowest) / length);
    const auto turn = -turns * length;
    origin = base + turn - 1;
    return highest + turn < length;
}

template <int numLanes, typename Index>
NIMBRA_ALWAYS_INLINE void gatherTaps (const DelayMemoryView& view, const Lane* lanes, const Index* indices,
                                      int count, Taps& result) noexcept
{
    if (std::ptrdiff_t origin = 0; findOrigin (view, static_cast<std::ptrdiff_t> (indices[0]),
                                               static_cast<std::ptrdiff_t> (indices[count - 1]), origin))
    {
        for (int i = 0; i < count; ++i)
        {
            const auto offset = origin + static_cast<std::ptrdiff_t> (indices[i]);
            for (int lane = 0; lane < numLanes; ++lane)
            {
                std::memcpy (result.values[lane] + Taps::at (i, 0), lanes[lane].memory + offset,
                             taps * sizeof (float));
            }
        }
        return;
    }

    for (int i = 0; i < count; ++i)
        for (int tap = 0; tap < taps; ++tap)
        {
            const auto index = view.indexOf (static_cast<std::int64_t> (indices[i]) + tap - 1);
            for (int lane = 0; lane < numLanes; ++lane)
                result.values[lane][Taps::at (i, tap)] = lanes[lane].memory[index];
        }
}

template <int numLanes, bool faded>
NIMBRA_ALWAYS_INLINE void accumulate (const Scratch& scratch, const Lane* lanes, int count) noexcept
{
    for (int lane = 0; lane < numLanes; ++lane)
    {
        const auto& t = scratch.taps.values[lane];
        auto* output = lanes[lane].output;
        const auto gain = lanes[lane].gain;
        for (int i = 0; i < count; ++i)
        {
            const auto value = interpolate (static_cast<double> (t[Taps::at (i, 0)]),
                                            static_cast<double> (t[Taps::at (i, 1)]),
                                            static_cast<double> (t[Taps::at (i, 2)]),
                                            static_cast<double> (t[Taps::at (i, 3)]), scratch.phases[i]);
            const auto weighted = faded ? scratch.window[i] * value : value;
            output[i] = static_cast<float> (weighted * gain + static_cast<double> (output[i]));
        }
    }
}

template <int numLanes, bool faded, typename Index>
NIMBRA_ALWAYS_INLINE void renderLanes (const DelayMemoryView& view, Scratch& scratch, const Lane* lanes,
                                       const Index* indices, int count) noexcept
{
    gatherTaps<numLanes> (view, lanes, indices, count, scratch.taps);
    accumulate<numLanes, faded> (scratch, lanes, count);
}

template <bool faded, typename Index>
NIMBRA_ALWAYS_INLINE void renderChannels (const GrainBlock& grain, const DelayMemoryView& view,
                                          const Output& output, Scratch& scratch, const Index* indices,
                                          int first, int count) noexcept
{
    for (int channel = 0; channel < output.numChannels; channel += maxLanes)
    {
        Lane lanes[maxLanes];
        const auto numLanes = std::min (maxLanes, output.numChannels - channel);
        for (int lane = 0; lane < numLanes; ++lane)
        {
            const auto c = channel + lane;
            lanes[lane] = { view.channels[std::min (c, view.numChannels - 1)],
                            output.channels[c] + grain.outputOffset + first,
                            static_cast<double> (grain.gainFor (c)) };
        }
        if (numLanes == maxLanes)
            renderLanes<maxLanes, faded> (view, scratch, lanes, indices, count);
        else
            renderLanes<1, faded> (view, scratch, lanes, indices, count);
    }
}

// A grain at unit rate from a whole position reads whole positions only: sample i's four taps
// are the four memory samples from k + i - 1 on, k being the chunk's first index, and every
// sample's phase is the same. So its taps are read straight from the memory, with no gather and
// no positions, and each sample still sees the plain loop's arithmetic. False, having rendered
// nothing, when the chunk straddles the memory's end.
template <bool faded>
NIMBRA_ALWAYS_INLINE bool renderUnitStep (const GrainBlock& grain, const DelayMemoryView& view,
                                          const Output& output, const Scratch& scratch, int first,
                                          int count) noexcept
{
    const auto position = grain.positionAt (first);
    const auto k = static_cast<int> (position);
    std::ptrdiff_t origin = 0;
    if (!findOrigin (view, k, k + count - 1, origin))
        return false;

    const auto phase = position - static_cast<double> (k) - centre;
    for (int channel = 0; channel < output.numChannels; ++channel)
    {
        const auto* memory = view.channels[std::min (channel, view.numChannels - 1)] + origin + k;
        auto* out = output.channels[channel] + grain.outputOffset + first;
        const auto gain = static_cast<double> (grain.gainFor (channel));
        for (int i = 0; i < count; ++i)
        {
            const auto value =
                interpolate (static_cast<double> (memory[i]), static_cast<double> (memory[i + 1]),
                             static_cast<double> (memory[i + 2]), static_cast<double> (memory[i + 3]), phase);
            const auto weighted = faded ? scratch.window[i] * value : value;
            out[i] = static_cast<float> (weighted * gain + static_cast<double> (out[i]));
        }
    }
    return true;
}

template <Fades fades>
NIMBRA_ALWAYS_INLINE void renderChunk (const GrainBlock& grain, const DelayMemoryView& view,
                                       const Output& output, Scratch& scratch, int first, int count,
                                       bool narrow, bool unitStep) noexcept
{
    constexpr auto faded = fades != Fades::none;
    if constexpr (faded)
        fillWindows<fades> (grain, scratch, first, count);

    if (unitStep && renderUnitStep<faded> (grain, view, output, scratch, first, count))
        return;

    fillPositions (grain, first, count, scratch.positions);

    if (narrow)
    {
        fillNarrowPhases (scratch, count);
        renderChannels<faded> (grain, view, output, scratch, scratch.indices, first, count);
    }
    else
    {
        fillWidePhases (scratch, count);
        renderChannels<faded> (grain, view, output, scratch, scratch.wideIndices, first, count);
    }
}

template <Fades fades>
NIMBRA_ALWAYS_INLINE void renderSegment (const GrainBlock& grain, const DelayMemoryView& view,
                                         const Output& output, Scratch& scratch, int from, int to,
                                         bool narrow, bool unitStep) noexcept
{
    for (int first = from; first < to; first += chunkSize)
        renderChunk<fades> (grain, view, output, scratch, first, std::min (chunkSize, to - first), narrow,
                            unitStep);
}

// Adds the output samples [from, to) that the grain's stretch covers into output. Several
// threads may render disjoint ranges of the same output; each sample then sees the same
// arithmetic as in one pass.
NIMBRA_ALWAYS_INLINE void renderRange (const GrainBlock& grain, const DelayMemoryView& memory,
                                       const Output& output, int from, int to) noexcept
{
    // From here on, sample indices count within the stretch.
    grain.clipToStretch (from, to);
    if (from >= to)
        return;

    auto view = memory;
    view.base = grain.memoryBase;

    const auto reach = std::max (std::abs (grain.positionAt (from)), std::abs (grain.positionAt (to)));
    const auto narrow = reach < narrowPositionLimit;
    // The common case: no pitch, so every grain moves one position per sample from the whole
    // position it was drawn at.
    const auto unitStep =
        narrow && grain.rate == 1.0 && grain.startPosition == std::floor (grain.startPosition);

    // Up to the first boundary only the fade-in can apply, past the second only the fade-out;
    // between them both or neither.
    Scratch scratch;
    const auto first = std::clamp (std::min (grain.fadeInEnd, grain.fadeOutStart), from, to);
    const auto second = std::clamp (std::max (grain.fadeInEnd, grain.fadeOutStart), first, to);
    renderSegment<Fades::fadeIn> (grain, view, output, scratch, from, first, narrow, unitStep);
    if (grain.fadeInEnd <= grain.fadeOutStart)
        renderSegment<Fades::none> (grain, view, output, scratch, first, second, narrow, unitStep);
    else
        renderSegment<Fades::both> (grain, view, output, scratch, first, second, narrow, unitStep);
    renderSegment<Fades::fadeOut> (grain, view, output, scratch, second, to, narrow, unitStep);
}
} // namespace GrainKernel
