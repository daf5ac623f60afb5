#pragma once

#include <juce_dsp/juce_dsp.h>

// The "Feedback 1" echo stage in front of the grain engine: the input passes at unity, the
// delayed signal is added at unity, and (input + delayed) times the smoothed feedback goes
// back into the line. Delay time and feedback follow their targets with a 100 ms one-pole
// glide, so a moving delay bends the echoes' pitch instead of clicking.
//
// Threads: prepare and process on the audio thread; reset from the message thread's clear
// action. process allocates nothing.
class FeedbackDelay
{
public:
    FeedbackDelay();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (const juce::dsp::AudioBlock<float>& block, float dryGain, float wetGain) noexcept;
    void reset();

    float targetDelay = 0.0f;
    float targetFeedback = 0.0f;

    float getCurrentDelay() const noexcept { return currentDelay; }
    float getCurrentFeedback() const noexcept { return currentFeedback; }

    static constexpr double maxDelaySeconds = 8.01;
    static constexpr double smoothingSeconds = 0.1;

private:
    double sampleRate = 44100.0;
    float currentDelay = 0.0f;
    float currentFeedback = 0.0f;
    float smoothing = 0.01f;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> line;
};
