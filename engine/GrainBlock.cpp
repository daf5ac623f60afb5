#include "engine/GrainBlock.h"

#include <algorithm>
#include <cmath>

namespace
{
// Margin, in output samples, around the computed fade boundaries. The approximations below
// are off by a tiny fraction of a sample; a whole sample more is free and leaves no doubt.
constexpr double fadeMargin = 2.0;

// The running sum rounds each p + rate to the grid of p's binade, [2^(e-1), 2^e) with spacing
// u = 2^(e-53). While every value stays inside one binade, every step rounds the same way,
// by the same multiple of u, unless rate's part below u is exactly u/2 (a tie that rounds to
// even and so depends on p). Then p_i = p0 + i * step exactly, and both i * step and the sum
// are representable, so the vector code may compute them independently of each other.
bool findLinearStep (double p0, double rate, int numSamples, double& step) noexcept
{
    step = rate;
    if (numSamples <= 1)
        return true;
    // Keep rate well below the position so the rounding argument above applies as stated.
    constexpr double minimumPositionOverRate = 8.0;
    if (p0 == 0.0 || !(std::abs (p0) >= minimumPositionOverRate * std::abs (rate)))
        return false;

    step = (p0 + rate) - p0;
    if (step == 0.0)
        return false;
    const auto last = p0 + static_cast<double> (numSamples - 1) * step;

    int firstExponent = 0;
    int lastExponent = 0;
    std::frexp (p0, &firstExponent);
    std::frexp (last, &lastExponent);
    if ((p0 < 0.0) != (last < 0.0) || firstExponent != lastExponent)
        return false;

    constexpr int mantissaBits = 53;
    const auto spacing = std::ldexp (1.0, firstExponent - mantissaBits);
    return std::abs (rate - step) * 2.0 != spacing;
}
} // namespace

void GrainBlock::plan() noexcept
{
    linearPositions = findLinearStep (position, rate, numSamples, step);

    // Sample i is xIn = (p_i - startPosition) / rate = first + i samples into the grain and
    // xOut = remaining - i samples before its end, up to rounding far below fadeMargin.
    const auto samples = static_cast<double> (numSamples);
    const auto first = (position - startPosition) / rate;
    const auto inEnd = std::ceil (fadeLength + fadeMargin - first);
    const auto outStart = std::floor (remaining - fadeLength - fadeMargin);
    fadeInEnd = static_cast<int> (std::clamp (inEnd, 0.0, samples));
    fadeOutStart = static_cast<int> (std::clamp (outStart, 0.0, samples));
}
