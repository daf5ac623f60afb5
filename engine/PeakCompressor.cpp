#include "engine/PeakCompressor.h"

namespace
{
constexpr float silenceDb = -200.0f;
constexpr float shortestTimeMs = 1.0e-3f;
constexpr double millisecondsPerSecond = 1000.0;
} // namespace

void PeakCompressor::prepare (double sampleRate, const Settings& settings)
{
    expFactor = -2.0 * juce::MathConstants<double>::pi * millisecondsPerSecond / sampleRate;
    configure (settings);
    envelope = 0.0f;
}

void PeakCompressor::configure (const Settings& settings)
{
    threshold = juce::Decibels::decibelsToGain (settings.thresholdDb, silenceDb);
    thresholdInverse = 1.0f / threshold;
    ratioInverse = 1.0f / settings.ratio;
    coefficients[releaseIndex] = coefficientFor (settings.releaseMs);
    coefficients[attackIndex] = coefficientFor (settings.attackMs);
}

// The envelope moves this share of the way back toward its previous value per sample.
float PeakCompressor::coefficientFor (float timeMs) const noexcept
{
    return timeMs < shortestTimeMs ? 0.0f
                                   : static_cast<float> (std::exp (expFactor / static_cast<double> (timeMs)));
}

// With a level of +0 the envelope (never negative) is never below it, so it takes the release
// step, which comes down to one product: +0 + c * (e - +0) is exactly c * e. Once it is zero it
// stays zero.
void PeakCompressor::passSilence (int numSamples) noexcept
{
    for (int i = 0; i < numSamples && envelope != 0.0f; ++i)
        envelope = coefficients[releaseIndex] * envelope;
}
