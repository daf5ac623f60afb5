/*
 * Moves a filter cutoff toward its target in log2 space, a fixed share of the start-to-target
 * distance per step, never overshooting, and redesigns the filter's coefficients after each move.
 */
#include "engine/CutoffGlide.h"

namespace
{
// A design frequency must stay below Nyquist, or the filter turns unstable at low host rates.
constexpr double maxDesignFraction = 0.499;
} // namespace

CutoffGlide::CutoffGlide (Shape filterShape, float cutoffHz) noexcept
    : shape (filterShape)
    , start (cutoffHz)
    , lastTarget (cutoffHz)
    , current (cutoffHz)
{
}

void CutoffGlide::step (Coefficients& coefficients, float target, int numSamples, float glideSamples,
                        double sampleRate) noexcept
{
    // On target: coefficients untouched.
    if (target == current)
        return;
    // A new target restarts the glide from the current cutoff, so the step size comes from the new
    // distance.
    if (target != lastTarget)
    {
        lastTarget = target;
        start = current;
    }

    const auto octaveTarget = std::log2 (lastTarget);
    const auto octaveStart = std::log2 (start);
    const auto octaveNow = std::log2 (current);
    auto next = octaveTarget;
    if (glideSamples > 0.0f)
    {
        // Example: 1000 Hz to 4000 Hz is 2 octaves; with a glide of 48000 samples taken in steps
        // of 480, each step moves 0.02 octave, reaching the target after 100 steps.
        const auto stepOctaves =
            (octaveTarget - octaveStart) * (static_cast<float> (numSamples) / glideSamples);
        next = octaveNow + stepOctaves;
        if (stepOctaves > 0.0f && next > octaveTarget)
            next = octaveTarget;
        if (stepOctaves < 0.0f)
            next = std::max (next, octaveTarget);
    }
    // Landing exactly on lastTarget lets the next call's equality test stop the glide, rather than
    // leaving an exp2 rounding error.
    current = next == octaveTarget ? lastTarget : std::exp2 (next);

    const auto designHz = std::min (current, static_cast<float> (sampleRate * maxDesignFraction));
    const auto rate = sampleRate > 0.0 ? sampleRate : initialDesignRate;
    using Maker = juce::dsp::IIR::ArrayCoefficients<float>;
    coefficients = shape == Shape::lowPass ? Maker::makeLowPass (rate, designHz, filterQ)
                                           : Maker::makeHighPass (rate, designHz, filterQ);
}
