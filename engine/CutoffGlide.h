#pragma once

#include <juce_dsp/juce_dsp.h>

// One filter's cutoff on its way to a target: it moves linearly in octaves from where it was
// when the target changed, covers any distance in the glide time whatever its size, in steps of
// the length its caller takes them in, and stops exactly on the target. Each step that moves
// writes new coefficients into the filter's existing set, so nothing is allocated.
class CutoffGlide
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    enum class Shape
    {
        lowPass,
        highPass
    };

    CutoffGlide (Shape filterShape, float cutoffHz) noexcept;

    // One step of numSamples toward target; glideSamples is the length of a whole glide (0: at
    // once) and sampleRate the rate the coefficients are designed for.
    void step (Coefficients& coefficients, float target, int numSamples, float glideSamples,
               double sampleRate) noexcept;

    float getCutoff() const noexcept { return current; }

    static constexpr float filterQ = 0.6f;
    // The rate coefficients are designed for until the engine knows the host's.
    static constexpr double initialDesignRate = 44100.0;

private:
    Shape shape;
    float start;
    float lastTarget;
    float current;
};
