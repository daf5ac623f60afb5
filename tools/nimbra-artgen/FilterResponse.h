#pragma once

namespace nimbra::art
{
// The magnitude of the second-order low- or high-pass filter the engine runs, for drawing its
// curve. It uses the analogue prototype, which the engine's digital filter follows closely at
// any host rate, so the picture does not depend on a sample rate.
class FilterResponse
{
public:
    enum class Shape
    {
        lowPass,
        highPass
    };

    static constexpr double q = 0.6;

    FilterResponse (Shape shapeToUse, double cutoffHz);

    double magnitudeAt (double frequencyHz) const;
    double decibelsAt (double frequencyHz) const;

private:
    Shape shape;
    double cutoff;
};
} // namespace nimbra::art
