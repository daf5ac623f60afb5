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

// The low-pass feeds the high-pass sample by sample, so the two filters' chains overlap as
// well as the channels'.
template <size_t numChannels>
void ChannelOutputStage::filter (const std::array<ChannelOutputStage*, numChannels>& stages,
                                 const std::array<float*, numChannels>& channels, int numSamples,
                                 bool snapAfter) noexcept
{
    std::array<SecondOrderFilter::Recurrence, numChannels> lowPasses;
    std::array<SecondOrderFilter::Recurrence, numChannels> highPasses;
    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        lowPasses[channel] = stages[channel]->lowPass.start();
        highPasses[channel] = stages[channel]->highPass.start();
    }

    for (int i = 0; i < numSamples; ++i)
    {
        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto& sample = channels[channel][i];
            sample = highPasses[channel].processSample (lowPasses[channel].processSample (sample));
        }
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        stages[channel]->lowPass.finish (lowPasses[channel], snapAfter);
        stages[channel]->highPass.finish (highPasses[channel], snapAfter);
    }
}

template <size_t numChannels>
void ChannelOutputStage::compress (const std::array<ChannelOutputStage*, numChannels>& stages,
                                   const std::array<float*, numChannels>& channels, int numSamples) noexcept
{
    std::array<DynamicsChain*, numChannels> chains;
    for (size_t channel = 0; channel < numChannels; ++channel)
        chains[channel] = &stages[channel]->dynamics;
    DynamicsChain::process (chains, channels, numSamples);
}

template void ChannelOutputStage::filter<1> (const std::array<ChannelOutputStage*, 1>&,
                                             const std::array<float*, 1>&, int, bool) noexcept;
template void ChannelOutputStage::filter<2> (const std::array<ChannelOutputStage*, 2>&,
                                             const std::array<float*, 2>&, int, bool) noexcept;
template void ChannelOutputStage::compress<1> (const std::array<ChannelOutputStage*, 1>&,
                                               const std::array<float*, 1>&, int) noexcept;
template void ChannelOutputStage::compress<2> (const std::array<ChannelOutputStage*, 2>&,
                                               const std::array<float*, 2>&, int) noexcept;

bool ChannelOutputStage::isAtRest() const noexcept
{
    return lowPass.isAtRest() && highPass.isAtRest() && dynamics.isAtRest();
}
