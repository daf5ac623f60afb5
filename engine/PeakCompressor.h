#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// One channel of juce::dsp::Compressor<float>, computing the same samples with the same
// roundings: a peak envelope that rises with the attack time and falls with the release time,
// and above the threshold a gain of (envelope / threshold)^(1 / ratio - 1). Its envelope is in
// view, and a block of zeros can be passed over without computing it: a zero comes out as a
// zero whatever the gain, and the envelope only falls, one multiplication per sample.
//
// It is a small value: a caller may run a copy over a block and keep it afterwards.
//
// Threads: prepare outside processing; the rest on one thread at a time, allocating nothing.
class PeakCompressor
{
public:
    struct Settings
    {
        float thresholdDb = 0.0f;
        float ratio = 1.0f;
        float attackMs = 1.0f;
        float releaseMs = 100.0f;
    };

    // Sets the rate and the settings and starts from a zero envelope.
    void prepare (double sampleRate, const Settings& settings);
    void configure (const Settings& settings);

    float processSample (float input) noexcept
    {
        const auto level = std::abs (input);
        // An index rather than a branch: on a texture of grains, whether a sample rises above
        // the envelope is close to a coin toss, and every wrong guess would stall the chain.
        const auto coefficient = coefficients[level > envelope ? attackIndex : releaseIndex];
        envelope = level + coefficient * (envelope - level);

        const auto gain =
            envelope < threshold ? 1.0f : std::pow (envelope * thresholdInverse, ratioInverse - 1.0f);
        return gain * input;
    }

    // As processSample on numSamples samples of +0, whose outputs are all +0.
    void passSilence (int numSamples) noexcept;

    bool isEnvelopeZero() const noexcept { return envelope == 0.0f; }

private:
    float coefficientFor (float timeMs) const noexcept;

    double expFactor = 0.0;
    float threshold = 1.0f;
    float thresholdInverse = 1.0f;
    float ratioInverse = 1.0f;
    static constexpr size_t releaseIndex = 0;
    static constexpr size_t attackIndex = 1;
    std::array<float, 2> coefficients {};
    float envelope = 0.0f;
};
