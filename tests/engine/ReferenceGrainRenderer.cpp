/*
 * Renders one grain by the plain per-sample definition. render picks each output channel's source
 * and gain and shifts the range to the grain's own output start. renderChannel then interpolates
 * four neighbouring delay samples at each read position, fades the result at both ends, and adds
 * it to the output.
 */
#include "tests/engine/ReferenceGrainRenderer.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cstdint>

namespace
{
// Subtracted from the fraction, so z lies in [-0.5, 0.5), measured from the midpoint between
// samples k and k+1.
constexpr double centre = 0.5;

constexpr double evenWeight1 = 0.42334633257225274;
constexpr double evenWeight2 = 0.07668732202139628;
constexpr double oddWeight1 = 0.26126047291143606;
constexpr double oddWeight2 = 0.24778879018226652;
constexpr double curveWeight2 = 0.21303593243799016;
constexpr double curveWeight1 = 0.21343978756177684;
} // namespace

void ReferenceGrainRenderer::render (const GrainBlock& grain, const DelayMemoryView& memory,
                                     const GrainRenderer::Output& output, int from, int to) noexcept
{
    auto view = memory;
    view.base = grain.memoryBase;
    for (int channel = 0; channel < output.numChannels; ++channel)
    {
        // The clamped index lets memory with fewer channels than the output feed every extra
        // output channel from its last channel.
        const auto* source = memory.channels[std::min (channel, memory.numChannels - 1)];
        renderChannel (grain, source, view, output.channels[channel] + grain.outputOffset,
                       grain.gainFor (channel), from - grain.outputOffset, to - grain.outputOffset);
    }
}

double ReferenceGrainRenderer::window (double x, double fadeLength) noexcept
{
    // Past fadeLength the window is flat at 1. Up to it, the raised cosine gives 0 at x = 0 and
    // 0.5 at half the fade.
    if (x > fadeLength)
        return 1.0;
    return 0.5 *
           (1.0 - juce::dsp::FastMathApproximations::cos (juce::MathConstants<double>::pi * x / fadeLength));
}

// Sample i of the stretch is the grain's sample j = firstSample + i: it reads at
// startPosition + j * rate, j samples after the grain's start and length - j before its end.
void ReferenceGrainRenderer::renderChannel (const GrainBlock& grain, const float* memory,
                                            const DelayMemoryView& view, float* output, float gain, int from,
                                            int to) noexcept
{
    // i is relative to the grain's output start and is clamped to the grain. For example,
    // outputOffset 100 with from 0, to 512 and 300 grain samples gives i in [0, 300).
    for (int i = std::max (from, 0); i < std::min (to, grain.numSamples); ++i)
    {
        const auto sinceStart = static_cast<double> (grain.firstSample + i);
        const auto p = grain.startPosition + sinceStart * grain.rate;
        // Truncation gives k. For example, p = 10.25 reads samples 9 to 12 with z = -0.25.
        const auto k = static_cast<std::int64_t> (p);
        const auto z = p - static_cast<double> (k) - centre;
        const auto yBefore = static_cast<double> (memory[view.indexOf (k - 1)]);
        const auto y0 = static_cast<double> (memory[view.indexOf (k)]);
        const auto y1 = static_cast<double> (memory[view.indexOf (k + 1)]);
        const auto y2 = static_cast<double> (memory[view.indexOf (k + 2)]);

        const auto even1 = y1 + y0;
        const auto odd1 = y1 - y0;
        const auto even2 = y2 + yBefore;
        const auto odd2 = y2 - yBefore;
        const auto c0 = even1 * evenWeight1 + even2 * evenWeight2;
        const auto c1 = odd1 * oddWeight1 + odd2 * oddWeight2;
        const auto c2 = even2 * curveWeight2 - even1 * curveWeight1;
        const auto value = (c2 * z + c1) * z + c0;

        const auto untilEnd = grain.length - sinceStart;
        // The product is added to the existing output in double and rounded to float once, so
        // overlapping grains accumulate.
        output[i] =
            static_cast<float> (window (untilEnd, grain.fadeLength) * window (sinceStart, grain.fadeLength) *
                                    value * static_cast<double> (gain) +
                                static_cast<double> (output[i]));
    }
}
