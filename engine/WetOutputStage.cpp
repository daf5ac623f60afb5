#include "engine/WetOutputStage.h"

namespace
{
// The coefficients a fresh engine starts with. The low-pass is designed at 20 kHz although its
// glide starts at the parameter's 22 kHz: it keeps this design until its cutoff first moves.
constexpr float initialLowPassHz = 20000.0f;
constexpr float glideSeconds = 0.05f;
// Preparing glides both cutoffs back to their open ends by one step of the glide's own length.
constexpr int prepareGlideSamples = WetOutputStage::glideStepSamples;
} // namespace

WetOutputStage::WetOutputStage()
    : lowPass (
          Coefficients::makeLowPass (CutoffGlide::initialDesignRate, initialLowPassHz, CutoffGlide::filterQ))
    , highPass (Coefficients::makeHighPass (CutoffGlide::initialDesignRate, ParameterTable::minCutoffHz,
                                            CutoffGlide::filterQ))
    , lowPassGlide (CutoffGlide::Shape::lowPass, ParameterTable::maxCutoffHz)
    , highPassGlide (CutoffGlide::Shape::highPass, ParameterTable::minCutoffHz)
{
}

// A stage per channel, as a multi-channel processor would hold one filter and one envelope per
// channel; stages survive a new preparation and start again from silence. The glide step that
// opens the cutoffs still has the previous preparation's length (none before the first, which
// makes it reach its target at once).
void WetOutputStage::prepare (const juce::dsp::ProcessSpec& spec, int sampleRateInt)
{
    sampleRate = static_cast<double> (sampleRateInt);

    const auto wanted = static_cast<size_t> (spec.numChannels);
    channels.resize (std::min (channels.size(), wanted));
    while (channels.size() < wanted)
        channels.push_back (std::make_unique<ChannelOutputStage> (lowPass, highPass));
    for (auto& channel : channels)
        channel->prepare (spec);

    glide (ParameterTable::maxCutoffHz, ParameterTable::minCutoffHz, prepareGlideSamples);
    glideSamples = static_cast<float> (static_cast<double> (glideSeconds) * sampleRate);
    setTargets (ParameterTable::maxCutoffHz, ParameterTable::minCutoffHz);
    sinceStep = 0;
}

void WetOutputStage::setTargets (float lowPassHz, float highPassHz) noexcept
{
    lowPassTarget = lowPassHz;
    highPassTarget = highPassHz;
}

void WetOutputStage::glide (float lowPassHz, float highPassHz, int numSamples) noexcept
{
    lowPassGlide.step (*lowPass, lowPassHz, numSamples, glideSamples, sampleRate);
    highPassGlide.step (*highPass, highPassHz, numSamples, glideSamples, sampleRate);
}

template <typename Stretch>
void WetOutputStage::forEachStretch (int numSamples, Stretch&& stretch) noexcept
{
    for (int first = 0; first < numSamples;)
    {
        if (sinceStep == 0)
            glide (lowPassTarget, highPassTarget, glideStepSamples);
        const auto length = std::min (numSamples - first, glideStepSamples - sinceStep);
        sinceStep += length;
        const auto endsOnStep = sinceStep == glideStepSamples;
        if (endsOnStep)
            sinceStep = 0;
        stretch (first, length, endsOnStep);
        first += length;
    }
}

template <typename Run>
void WetOutputStage::forEachChannelPair (const juce::dsp::AudioBlock<float>& output, size_t numChannels,
                                         int first, Run&& run) noexcept
{
    const auto from = [&] (size_t channel) { return output.getChannelPointer (channel) + first; };
    size_t channel = 0;
    for (; channel + 2 <= numChannels; channel += 2)
        run (std::array { channels[channel].get(), channels[channel + 1].get() },
             std::array { from (channel), from (channel + 1) });
    if (channel < numChannels)
        run (std::array { channels[channel].get() }, std::array { from (channel) });
}

// Between two steps every channel sees the same coefficients, so the stretches go outside and
// the channels inside; the makeup volume and the clip follow over the whole block.
void WetOutputStage::process (const juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto numChannels = std::min (output.getNumChannels(), channels.size());
    const auto numSamples = static_cast<int> (output.getNumSamples());
    forEachStretch (numSamples,
                    [&] (int first, int length, bool snap)
                    {
                        forEachChannelPair (output, numChannels, first,
                                            [&] (const auto& stages, const auto& samples)
                                            { ChannelOutputStage::process (stages, samples, length, snap); });
                    });
    for (size_t channel = 0; channel < numChannels; ++channel)
        channels[channel]->applyMakeup (output.getChannelPointer (channel), numSamples);
}

bool WetOutputStage::isAtRest (size_t numChannels) const noexcept
{
    for (size_t channel = 0; channel < std::min (numChannels, channels.size()); ++channel)
        if (!channels[channel]->isAtRest())
            return false;
    return true;
}

// Filters at rest turn +0 into +0 with any coefficients and stay at rest: only the glide moves.
void WetOutputStage::passSilence (size_t numChannels, int numSamples) noexcept
{
    forEachStretch (numSamples, [] (int, int, bool) {});
    for (size_t channel = 0; channel < std::min (numChannels, channels.size()); ++channel)
        channels[channel]->passSilence (numSamples);
}
