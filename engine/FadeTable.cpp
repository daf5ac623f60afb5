/*
 * Tabulates the grains' raised-cosine fade at each whole sample up to the fade length, and
 * evaluates it directly for any position.
 */
#include "engine/FadeTable.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

void FadeTable::prepare (double sampleRate)
{
    fadeLength = sampleRate * fadeSeconds;
    // At 48000 Hz the fade spans 2400 samples, so the table holds 2401 values.
    const auto last = static_cast<int> (std::floor (std::max (fadeLength, 0.0)));
    values.resize (static_cast<size_t> (last) + 1);
    for (int x = 0; x <= last; ++x)
        values[static_cast<size_t> (x)] = windowAt (static_cast<double> (x), fadeLength);
}

double FadeTable::windowAt (double x, double fadeLength) noexcept
{
    if (x > fadeLength)
        return 1.0;
    return 0.5 *
           (1.0 - juce::dsp::FastMathApproximations::cos (juce::MathConstants<double>::pi * x / fadeLength));
}
