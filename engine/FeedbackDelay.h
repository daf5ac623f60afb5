#pragma once

#include "engine/LagrangeDelayLine.h"
#include "engine/RenderWorkerPool.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

// The "Feedback 1" echo stage in front of the grain engine: the input passes at unity, the
// delayed signal is added at unity, and (input + delayed) times the smoothed feedback goes
// back into the line. Delay time and feedback follow their targets with a 100 ms one-pole
// glide, so a moving delay bends the echoes' pitch instead of clicking.
//
// Every channel has a line of its own: a shared line keeps one delay setting for all its
// channels, so two threads could not each glide through it. Given the block's starting glide
// values the channels are independent, and with a pool they are processed side by side.
//
// Threads: prepare and process on the audio thread; reset from the message thread's clear
// action. process allocates nothing and, with a pool, only runs one short job on it.
class FeedbackDelay
{
public:
    FeedbackDelay() = default;

    void prepare (const juce::dsp::ProcessSpec& spec);
    // Processes the channels one after the other, or side by side on the pool if one is given.
    void process (const juce::dsp::AudioBlock<float>& block, float dryGain, float wetGain,
                  RenderWorkerPool* pool = nullptr) noexcept;
    void reset();

    float targetDelay = 0.0f;
    float targetFeedback = 0.0f;

    float getCurrentDelay() const noexcept { return current.delay; }
    float getCurrentFeedback() const noexcept { return current.feedback; }

    static constexpr double maxDelaySeconds = 8.01;
    static constexpr double smoothingSeconds = 0.1;

private:
    using Line = LagrangeDelayLine;

    struct GlideState
    {
        float delay = 0.0f;
        float feedback = 0.0f;
    };

    struct Job
    {
        juce::dsp::AudioBlock<float> block;
        float dryGain = 1.0f;
        float wetGain = 1.0f;
        GlideState start;
    };

    GlideState processChannel (size_t channel, const Job& job) noexcept;
    static void processChannelItem (void* context, int item) noexcept;

    double sampleRate = 44100.0;
    GlideState current;
    float smoothing = 0.01f;
    std::vector<Line> lines;
    // What each channel's glide reached in the current block, written only by its own item.
    std::vector<GlideState> channelEnds;
    Job job;
};
