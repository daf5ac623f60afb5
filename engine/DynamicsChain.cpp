#include "engine/DynamicsChain.h"

namespace
{
// The limiter's fixed first stage and brick-wall second stage, and the time its makeup volume
// takes to follow a new threshold: the values juce::dsp::Limiter uses.
constexpr float firstStageThresholdDb = -10.0f;
constexpr float firstStageRatio = 4.0f;
constexpr float firstStageAttackMs = 2.0f;
constexpr float firstStageReleaseMs = 200.0f;
constexpr float secondStageRatio = 1000.0f;
constexpr float secondStageAttackMs = 0.001f;
constexpr double volumeRampSeconds = 0.001;
constexpr double firstStageMakeupDb = 10.0;
constexpr double decibelsPerPowerOfTen = 40.0;
constexpr float silenceDb = -100.0f;

// What a fresh juce::dsp::Limiter holds before its first setThreshold and setRelease.
constexpr float initialLimiterThresholdDb = -10.0f;
constexpr float initialLimiterReleaseMs = 100.0f;

PeakCompressor::Settings secondStageSettings (float thresholdDb, float releaseMs)
{
    return { thresholdDb, secondStageRatio, secondStageAttackMs, releaseMs };
}

// The first stage's makeup and the second stage's threshold taken back out.
float makeupVolumeFor (float thresholdDb)
{
    const auto ratioInverse = 1.0f / firstStageRatio;
    auto gain = static_cast<float> (std::pow (
        10.0, firstStageMakeupDb * (1.0 - static_cast<double> (ratioInverse)) / decibelsPerPowerOfTen));
    gain *= juce::Decibels::decibelsToGain (-thresholdDb, silenceDb);
    return gain;
}
} // namespace

// Follows juce::dsp::Limiter's prepare and then the engine's two setter calls, in that order,
// so the makeup volume starts its glide from the same place.
void DynamicsChain::prepare (const juce::dsp::ProcessSpec& spec, const Settings& settings)
{
    const auto sampleRate = spec.sampleRate;
    envelopes.compressor.prepare (sampleRate, { settings.compressorThresholdDb, settings.compressorRatio,
                                                settings.compressorAttackMs, settings.compressorReleaseMs });
    envelopes.limiterFirstStage.prepare (
        sampleRate, { firstStageThresholdDb, firstStageRatio, firstStageAttackMs, firstStageReleaseMs });
    envelopes.limiterSecondStage.prepare (
        sampleRate, secondStageSettings (initialLimiterThresholdDb, initialLimiterReleaseMs));
    limiterVolume.setTargetValue (makeupVolumeFor (initialLimiterThresholdDb));
    limiterVolume.reset (sampleRate, volumeRampSeconds);

    configureLimiter (settings.limiterThresholdDb, initialLimiterReleaseMs);
    configureLimiter (settings.limiterThresholdDb, settings.limiterReleaseMs);
}

void DynamicsChain::configureLimiter (float thresholdDb, float releaseMs)
{
    envelopes.limiterSecondStage.configure (secondStageSettings (thresholdDb, releaseMs));
    limiterVolume.setTargetValue (makeupVolumeFor (thresholdDb));
}

void DynamicsChain::process (float* samples, int numSamples) noexcept
{
    auto stepped = start();
    for (int i = 0; i < numSamples; ++i)
        samples[i] = stepped.processSample (samples[i]);
    finish (stepped);
    applyMakeup (samples, numSamples);
}

void DynamicsChain::applyMakeup (float* samples, int numSamples) noexcept
{
    float* const channels[] = { samples };
    juce::dsp::AudioBlock<float> { channels, 1, static_cast<size_t> (numSamples) }.multiplyBy (limiterVolume);
    juce::FloatVectorOperations::clip (samples, samples, -1.0f, 1.0f, numSamples);
}

// Each stage turns +0 into +0 whatever its gain, the volume (not gliding) multiplies it by a
// constant and the clip keeps it: the block stays as it is, and only the envelopes move.
void DynamicsChain::passSilence (int numSamples) noexcept
{
    jassert (isAtRest());
    envelopes.compressor.passSilence (numSamples);
    envelopes.limiterFirstStage.passSilence (numSamples);
    envelopes.limiterSecondStage.passSilence (numSamples);
}
