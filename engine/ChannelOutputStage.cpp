/*
 * Builds one channel's wet output stage and runs one or two channels of it in a single interleaved
 * pass. prepare gives the dynamics a mono spec and zeroes the filter memory. process copies each
 * stage's filter and envelope state out with start, runs every sample through low-pass, high-pass
 * and envelopes, then hands the state back with finish. isAtRest is true only when all three parts
 * are at rest.
 */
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
    // Each stage handles one channel, so the engine's spec is narrowed to mono for the dynamics.
    auto monoSpec = spec;
    monoSpec.numChannels = 1;

    dynamics.prepare (monoSpec, { compressorThresholdDb, compressorRatio, compressorAttackMs,
                                  compressorReleaseMs, limiterThresholdDb, limiterReleaseMs });

    // Only the filters' memory is zeroed here; their shared coefficient sets are left as they are.
    lowPass.reset();
    highPass.reset();
}

// The low-pass feeds the high-pass and the high-pass the envelopes sample by sample, so all
// their chains overlap as well as the channels'.
template <size_t numChannels>
void ChannelOutputStage::process (const std::array<ChannelOutputStage*, numChannels>& stages,
                                  const std::array<float*, numChannels>& channels, int numSamples,
                                  bool snapAfter) noexcept
{
    // Working copies of each stage's state; without the finish calls below, the block's progress
    // would be lost.
    std::array<SecondOrderFilter::Recurrence, numChannels> lowPasses;
    std::array<SecondOrderFilter::Recurrence, numChannels> highPasses;
    std::array<DynamicsChain::Envelopes, numChannels> envelopes;
    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        lowPasses[channel] = stages[channel]->lowPass.start();
        highPasses[channel] = stages[channel]->highPass.start();
        envelopes[channel] = stages[channel]->dynamics.start();
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Channels sit in the inner loop so that the independent recurrences of two channels
        // interleave rather than each waiting on its own previous sample.
        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto& sample = channels[channel][i];
            const auto filtered =
                highPasses[channel].processSample (lowPasses[channel].processSample (sample));
            sample = envelopes[channel].processSample (filtered);
        }
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        stages[channel]->lowPass.finish (lowPasses[channel], snapAfter);
        stages[channel]->highPass.finish (highPasses[channel], snapAfter);
        stages[channel]->dynamics.finish (envelopes[channel]);
    }
}

// Only these two channel counts are instantiated, so any other count fails to link.
template void ChannelOutputStage::process<1> (const std::array<ChannelOutputStage*, 1>&,
                                              const std::array<float*, 1>&, int, bool) noexcept;
template void ChannelOutputStage::process<2> (const std::array<ChannelOutputStage*, 2>&,
                                              const std::array<float*, 2>&, int, bool) noexcept;

bool ChannelOutputStage::isAtRest() const noexcept
{
    return lowPass.isAtRest() && highPass.isAtRest() && dynamics.isAtRest();
}
