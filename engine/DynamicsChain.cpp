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
} // namespace

// Follows juce::dsp::Limiter's prepare and then the engine's two setter calls, in that order,
// so the makeup volume starts its glide from the same place.
void DynamicsChain::prepare (const juce::dsp::ProcessSpec& spec, const Settings& settings)
{
    compressor.prepare (spec);
    compressor.setRatio (settings.compressorRatio);
    compressor.setThreshold (settings.compressorThresholdDb);
    compressor.setAttack (settings.compressorAttackMs);
    compressor.setRelease (settings.compressorReleaseMs);

    limiterFirstStage.prepare (spec);
    limiterSecondStage.prepare (spec);
    configureLimiter (initialLimiterThresholdDb, initialLimiterReleaseMs);
    limiterFirstStage.reset();
    limiterSecondStage.reset();
    limiterVolume.reset (spec.sampleRate, volumeRampSeconds);

    configureLimiter (settings.limiterThresholdDb, initialLimiterReleaseMs);
    configureLimiter (settings.limiterThresholdDb, settings.limiterReleaseMs);
}

void DynamicsChain::configureLimiter (float thresholdDb, float releaseMs)
{
    limiterFirstStage.setThreshold (firstStageThresholdDb);
    limiterFirstStage.setRatio (firstStageRatio);
    limiterFirstStage.setAttack (firstStageAttackMs);
    limiterFirstStage.setRelease (firstStageReleaseMs);

    limiterSecondStage.setThreshold (thresholdDb);
    limiterSecondStage.setRatio (secondStageRatio);
    limiterSecondStage.setAttack (secondStageAttackMs);
    limiterSecondStage.setRelease (releaseMs);

    const auto ratioInverse = 1.0f / firstStageRatio;
    auto gain = static_cast<float> (std::pow (
        10.0, firstStageMakeupDb * (1.0 - static_cast<double> (ratioInverse)) / decibelsPerPowerOfTen));
    gain *= juce::Decibels::decibelsToGain (-thresholdDb, silenceDb);
    limiterVolume.setTargetValue (gain);
}

void DynamicsChain::process (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto compressed = compressor.processSample (0, samples[i]);
        const auto limited = limiterFirstStage.processSample (0, compressed);
        samples[i] = limiterSecondStage.processSample (0, limited);
    }

    float* const channels[] = { samples };
    juce::dsp::AudioBlock<float> { channels, 1, static_cast<size_t> (numSamples) }.multiplyBy (limiterVolume);
    juce::FloatVectorOperations::clip (samples, samples, -1.0f, 1.0f, numSamples);
}
