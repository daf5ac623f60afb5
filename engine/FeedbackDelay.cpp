#include "engine/FeedbackDelay.h"

#include "engine/SilentSamples.h"

void FeedbackDelay::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto sampleRate = spec.sampleRate;
    smoothing = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * smoothingSeconds)));

    const auto numChannels = std::max<size_t> (1, spec.numChannels);
    lines.resize (numChannels);
    for (auto& line : lines)
        line.setMaximumDelayInSamples (static_cast<int> (sampleRate * maxDelaySeconds));

    const auto planLength = std::max<size_t> (1, spec.maximumBlockSize);
    taps.resize (planLength);
    feedbacks.resize (planLength);
    lineLength = lines.front().getNumSamples();
    silentPushes = lineLength;
}

// Blocks longer than the prepared maximum are taken in pieces the plan can hold.
void FeedbackDelay::process (const juce::dsp::AudioBlock<float>& block, float targetDelay,
                             float targetFeedback) noexcept
{
    const auto numChannels = std::min (block.getNumChannels(), lines.size());
    const auto pieceLength = taps.size();
    for (size_t start = 0; start < block.getNumSamples(); start += pieceLength)
    {
        const auto length = static_cast<int> (std::min (pieceLength, block.getNumSamples() - start));
        const auto piece =
            block.getSubBlock (start, static_cast<size_t> (length)).getSubsetChannelBlock (0, numChannels);
        const auto passes = passesAnyBlock (targetFeedback) ||
                            (skipsSilence && isSilent() && SilentSamples::holdsOnlyZeros (piece));
        planGlide (length, targetDelay, targetFeedback, !passes);
        if (passes)
            continue;

        for (size_t channel = 0; channel < numChannels; ++channel)
            processChannel (lines[channel], block.getChannelPointer (channel) + start, length);
        notePushes (piece);
    }
}

// Each pushed sample is the output sample times the feedback: zero when either is.
void FeedbackDelay::notePushes (const juce::dsp::AudioBlock<float>& piece) noexcept
{
    const auto length = piece.getNumSamples();
    if (SilentSamples::holdsOnlyZeros (piece) || SilentSamples::holdsOnlyZeros (feedbacks.data(), length))
        silentPushes = std::min (silentPushes + static_cast<int> (length), lineLength);
    else
        silentPushes = 0;
}

void FeedbackDelay::passSilence (int numSamples, float targetDelay, float targetFeedback) noexcept
{
    jassert (isSilent());
    const auto pieceLength = static_cast<int> (taps.size());
    for (int start = 0; start < numSamples; start += pieceLength)
        planGlide (std::min (pieceLength, numSamples - start), targetDelay, targetFeedback, false);
}

bool FeedbackDelay::isSilent() const noexcept
{
    return silentPushes >= lineLength;
}

// A feedback of exactly 0 stays exactly 0 along a glide toward 0, so every push of the block
// is a zero.
bool FeedbackDelay::passesAnyBlock (float targetFeedback) const noexcept
{
    return skipsSilence && isSilent() && current.feedback == 0.0f && targetFeedback == 0.0f;
}

// Every channel follows the same glide from the block's starting values, so it is computed
// once; the values it reaches are kept for the next block.
void FeedbackDelay::planGlide (int numSamples, float targetDelay, float targetFeedback,
                               bool storePlan) noexcept
{
    const auto maxDelay = lines.front().getMaximumDelayInSamples();
    const auto maxDelaySamples = static_cast<float> (maxDelay);
    auto glide = current;
    // Without a plan to store, only the tap of the last delay the read follows is kept, so it
    // alone is worked out.
    auto lastDelay = -1.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto previous = glide;
        glide.delay += (targetDelay - glide.delay) * smoothing;
        glide.feedback += (targetFeedback - glide.feedback) * smoothing;
        if (glide.delay >= 0.0f)
        {
            if (storePlan)
                currentTap = LagrangeDelayLine::tapFor (std::min (glide.delay, maxDelaySamples), maxDelay);
            else
                lastDelay = glide.delay;
        }

        if (storePlan)
        {
            taps[static_cast<size_t> (i)] = currentTap;
            feedbacks[static_cast<size_t> (i)] = glide.feedback;
        }

        // A step that changes neither value has reached the glide's resting point (its own
        // rounding keeps it there, on or next to the target): every later step repeats it.
        if (glide.delay == previous.delay && glide.feedback == previous.feedback)
        {
            if (storePlan)
            {
                std::fill (taps.begin() + i + 1, taps.begin() + numSamples, currentTap);
                std::fill (feedbacks.begin() + i + 1, feedbacks.begin() + numSamples, glide.feedback);
            }
            break;
        }
    }
    if (lastDelay >= 0.0f)
        currentTap = LagrangeDelayLine::tapFor (std::min (lastDelay, maxDelaySamples), maxDelay);
    current = glide;
}

// The input passes at unity and the delayed signal is added at unity.
void FeedbackDelay::processChannel (LagrangeDelayLine& line, float* samples, int numSamples) const noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto input = samples[i];
        const auto delayed = line.popSample (taps[static_cast<size_t> (i)]);
        samples[i] = delayed + input;
        line.pushSample ((delayed + input) * feedbacks[static_cast<size_t> (i)]);
    }
}

void FeedbackDelay::reset() noexcept
{
    for (auto& line : lines)
        line.reset();
    silentPushes = lineLength;
}
