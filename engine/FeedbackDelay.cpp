#include "engine/FeedbackDelay.h"

FeedbackDelay::FeedbackDelay()
    : line (0)
{
}

void FeedbackDelay::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    line.prepare (spec);
    smoothing = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * smoothingSeconds)));
    line.setMaximumDelayInSamples (static_cast<int> (sampleRate * maxDelaySeconds));
}

// Every channel starts from the block's stored glide values and follows the same path; the
// values the last channel reaches are kept for the next block.
void FeedbackDelay::process (const juce::dsp::AudioBlock<float>& block, float dryGain, float wetGain) noexcept
{
    const auto startDelay = currentDelay;
    const auto startFeedback = currentFeedback;
    const auto maxDelay = static_cast<float> (line.getMaximumDelayInSamples());

    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        currentDelay = startDelay;
        currentFeedback = startFeedback;
        auto* samples = block.getChannelPointer (channel);
        const auto lineChannel = static_cast<int> (channel);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            currentDelay += (targetDelay - currentDelay) * smoothing;
            currentFeedback += (targetFeedback - currentFeedback) * smoothing;
            if (currentDelay >= 0.0f)
                line.setDelay (std::min (currentDelay, maxDelay));

            const auto input = samples[i];
            const auto delayed = line.popSample (lineChannel);
            samples[i] = delayed * wetGain + input * dryGain;
            line.pushSample (lineChannel, (delayed + input) * currentFeedback);
        }
    }
}

void FeedbackDelay::reset()
{
    line.reset();
}
