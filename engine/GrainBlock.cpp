#include "engine/GrainBlock.h"

#include <algorithm>
#include <cmath>

// The window is exactly 1 where its argument exceeds the fade length. The fade-in's argument at
// sample i is firstSample + i, the fade-out's length - firstSample - i, both whole numbers, so
// the boundaries are exact.
void GrainBlock::plan() noexcept
{
    const auto samples = static_cast<double> (numSamples);
    const auto first = static_cast<double> (firstSample);
    const auto inEnd = std::floor (fadeLength) + 1.0 - first;
    const auto outStart = std::ceil (length - fadeLength) - first;
    fadeInEnd = static_cast<int> (std::clamp (inEnd, 0.0, samples));
    fadeOutStart = static_cast<int> (std::clamp (outStart, 0.0, samples));
}
