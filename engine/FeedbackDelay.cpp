#include "engine/FeedbackDelay.h"

void FeedbackDelay::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    smoothing = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * smoothingSeconds)));

    const auto numChannels = std::max<size_t> (1, spec.numChannels);
    lines.resize (numChannels);
    channelEnds.assign (numChannels, {});
    for (auto& line : lines)
        line.setMaximumDelayInSamples (static_cast<int> (sampleRate * maxDelaySeconds));
}

// Every channel starts from the block's stored glide values and follows the same path; the
// values the last channel reaches are kept for the next block.
void FeedbackDelay::process (const juce::dsp::AudioBlock<float>& block, float dryGain, float wetGain,
                             RenderWorkerPool* pool) noexcept
{
    const auto numChannels = std::min (block.getNumChannels(), lines.size());
    if (numChannels == 0)
        return;

    job = { block, dryGain, wetGain, current };
    if (pool != nullptr && pool->getNumWorkers() > 0 && numChannels > 1)
    {
        pool->run (&FeedbackDelay::processChannelItem, this, static_cast<int> (numChannels));
        current = channelEnds[numChannels - 1];
        return;
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
        current = processChannel (channel, job);
}

void FeedbackDelay::processChannelItem (void* context, int item) noexcept
{
    auto& delay = *static_cast<FeedbackDelay*> (context);
    const auto channel = static_cast<size_t> (item);
    delay.channelEnds[channel] = delay.processChannel (channel, delay.job);
}

FeedbackDelay::GlideState FeedbackDelay::processChannel (size_t channel, const Job& block) noexcept
{
    auto& line = lines[channel];
    const auto maxDelay = static_cast<float> (line.getMaximumDelayInSamples());
    auto glide = block.start;
    auto* samples = block.block.getChannelPointer (channel);

    for (size_t i = 0; i < block.block.getNumSamples(); ++i)
    {
        glide.delay += (targetDelay - glide.delay) * smoothing;
        glide.feedback += (targetFeedback - glide.feedback) * smoothing;
        if (glide.delay >= 0.0f)
            line.setDelay (std::min (glide.delay, maxDelay));

        const auto input = samples[i];
        const auto delayed = line.popSample();
        samples[i] = delayed * block.wetGain + input * block.dryGain;
        line.pushSample ((delayed + input) * glide.feedback);
    }
    return glide;
}

void FeedbackDelay::reset()
{
    for (auto& line : lines)
        line.reset();
}
