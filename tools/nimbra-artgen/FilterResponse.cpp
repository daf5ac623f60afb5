#include "FilterResponse.h"

#include <algorithm>
#include <cmath>

namespace nimbra::art
{
FilterResponse::FilterResponse (Shape shapeToUse, double cutoffHz)
    : shape (shapeToUse)
    , cutoff (cutoffHz)
{
}

double FilterResponse::magnitudeAt (double frequencyHz) const
{
    // |H(j w)| of 1 / (s^2 + s / Q + 1) with s normalised to the cutoff; the high-pass adds s^2.
    const auto ratio = frequencyHz / cutoff;
    const auto squared = ratio * ratio;
    const auto denominator = std::sqrt ((1.0 - squared) * (1.0 - squared) + squared / (q * q));
    const auto numerator = shape == Shape::highPass ? squared : 1.0;
    return numerator / denominator;
}

double FilterResponse::decibelsAt (double frequencyHz) const
{
    constexpr double decibelsPerLog10 = 20.0;
    constexpr double floorMagnitude = 1.0e-9;
    return decibelsPerLog10 * std::log10 (std::max (magnitudeAt (frequencyHz), floorMagnitude));
}
} // namespace nimbra::art
