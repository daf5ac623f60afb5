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
    compressor.prepare (sampleRate, { settings.compressorThresholdDb, settings.compressorRatio,
                                      settings.compressorAttackMs, settings.compressorReleaseMs });
    limiterFirstStage.prepare (
        sampleRate, { firstStageThresholdDb, firstStageRatio, firstStageAttackMs, firstStageReleaseMs });
    limiterSecondStage.prepare (sampleRate,
                                secondStageSettings (initialLimiterThresholdDb, initialLimiterReleaseMs));
    limiterVolume.setTargetValue (makeupVolumeFor (initialLimiterThresholdDb));
    limiterVolume.reset (sampleRate, volumeRampSeconds);

    configureLimiter (settings.limiterThresholdDb, initialLimiterReleaseMs);
    configureLimiter (settings.limiterThresholdDb, settings.limiterReleaseMs);
}

void DynamicsChain::configureLimiter (float thresholdDb, float releaseMs)
{
    limiterSecondStage.configure (secondStageSettings (thresholdDb, releaseMs));
    limiterVolume.setTargetValue (makeupVolumeFor (thresholdDb));
}

template <size_t numChannels>
void DynamicsChain::process (const std::array<DynamicsChain*, numChannels>& chains,
                             const std::array<float*, numChannels>& channels, int numSamples) noexcept
{
    std::array<PeakCompressor, numChannels> compressors;
    std::array<PeakCompressor, numChannels> firstStages;
    std::array<PeakCompressor, numChannels> secondStages;
    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        compressors[channel] = chains[channel]->compressor;
        firstStages[channel] = chains[channel]->limiterFirstStage;
        secondStages[channel] = chains[channel]->limiterSecondStage;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto& sample = channels[channel][i];
            const auto compressed = compressors[channel].processSample (sample);
            const auto limited = firstStages[channel].processSample (compressed);
            sample = secondStages[channel].processSample (limited);
        }
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        auto& chain = *chains[channel];
        chain.compressor = compressors[channel];
        chain.limiterFirstStage = firstStages[channel];
        chain.limiterSecondStage = secondStages[channel];

        float* const samples[] = { channels[channel] };
        juce::dsp::AudioBlock<float> { samples, 1, static_cast<size_t> (numSamples) }.multiplyBy (
            chain.limiterVolume);
        juce::FloatVectorOperations::clip (samples[0], samples[0], -1.0f, 1.0f, numSamples);
    }
}

template void DynamicsChain::process<1> (const std::array<DynamicsChain*, 1>&, const std::array<float*, 1>&,
                                         int) noexcept;
template void DynamicsChain::process<2> (const std::array<DynamicsChain*, 2>&, const std::array<float*, 2>&,
                                         int) noexcept;

// Each stage turns +0 into +0 whatever its gain, the volume (not gliding) multiplies it by a
// constant and the clip keeps it: the block stays as it is, and only the envelopes move.
void DynamicsChain::passSilence (int numSamples) noexcept
{
    jassert (isAtRest());
    compressor.passSilence (numSamples);
    limiterFirstStage.passSilence (numSamples);
    limiterSecondStage.passSilence (numSamples);
}
