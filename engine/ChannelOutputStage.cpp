#include "engine/ChannelOutputStage.h"

namespace
{
constexpr float compressorRatio = 10.0f;
constexpr float compressorThresholdDb = -1.0f;
constexpr float compressorAttackMs = 140.0f;
constexpr float compressorReleaseMs = 60.0f;
constexpr float limiterThresholdDb = 0.5f;
constexpr float limiterReleaseMs = 120.0f;
} // namespace

ChannelOutputStage::ChannelOutputStage (Coefficients::Ptr lowPassCoefficients,
                                        Coefficients::Ptr highPassCoefficients)
    : lowPass (std::move (lowPassCoefficients))
    , highPass (std::move (highPassCoefficients))
{
}

void ChannelOutputStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    auto monoSpec = spec;
    monoSpec.numChannels = 1;

    dynamics.prepare (monoSpec, { compressorThresholdDb, compressorRatio, compressorAttackMs,
                                  compressorReleaseMs, limiterThresholdDb, limiterReleaseMs });

    lowPass.reset();
    highPass.reset();
}

void ChannelOutputStage::filter (float* samples, int numSamples, bool snapAfter) noexcept
{
    lowPass.process (samples, numSamples, snapAfter);
    highPass.process (samples, numSamples, snapAfter);
}

bool ChannelOutputStage::isAtRest() const noexcept
{
    return lowPass.isAtRest() && highPass.isAtRest() && dynamics.isAtRest();
}
