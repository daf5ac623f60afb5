#pragma once

#include "engine/LagrangeDelayLine.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

// The "Feedback 1" echo stage in front of the grain engine: the input passes at unity, the
// delayed signal is added at unity, and (input + delayed) times the smoothed feedback goes
// back into the line. Delay time and feedback follow their targets with a 100 ms one-pole
// glide, so a moving delay bends the echoes' pitch instead of clicking.
//
// Every channel has a line of its own and reads it through the same glide. The glide, and
// where and with which weights each sample reads, are worked out once per block for all
// channels; each channel's pass then only reads, mixes and writes.
//
// A line that holds only zeros hands zeros back, so the block passes as it is; and it pushes
// zeros when the block is zeros or the feedback rests at exactly 0 (the default). Such a block
// then passes untouched and the lines stay where they are (a line of zeros reads the same from
// any position): at the default settings the stage costs its glide alone. The zeros that pass
// may differ in sign from the ones the full pass would give (-0 plus the line's +0 is +0);
// they only go into the delay memory, where that makes no difference.
//
// Threads: the audio thread alone (reset is how it carries out the user's clear action).
// process and reset allocate nothing.
class FeedbackDelay
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    // Processes the block in place, gliding toward a delay of targetDelay samples and a feedback
    // of targetFeedback.
    void process (const juce::dsp::AudioBlock<float>& block, float targetDelay,
                  float targetFeedback) noexcept;
    // Silences the lines; the glide carries on from where it is.
    void reset() noexcept;

    // True while every line holds only zeros.
    bool isSilent() const noexcept;
    // True when a block, whatever it holds, would leave the lines silent: they are, and the
    // feedback rests at exactly 0 and is asked to stay there.
    bool passesAnyBlock (float targetFeedback) const noexcept;
    // What process does with a block of zeros while the lines are silent: the glide moves on.
    void passSilence (int numSamples, float targetDelay, float targetFeedback) noexcept;
    // Off, every block is processed sample by sample, silent or not; for tests, which compare
    // both ways bit for bit.
    void setSkipsSilence (bool shouldSkip) noexcept { skipsSilence = shouldSkip; }

    static constexpr double maxDelaySeconds = 8.01;
    static constexpr double smoothingSeconds = 0.1;

private:
    struct GlideState
    {
        float delay = 0.0f;
        float feedback = 0.0f;
    };

    // Moves the glide over numSamples and, with storePlan, keeps each sample's tap and feedback.
    void planGlide (int numSamples, float targetDelay, float targetFeedback, bool storePlan) noexcept;
    void processChannel (LagrangeDelayLine& line, float* samples, int numSamples) const noexcept;
    // Counts what the last piece pushed into the lines.
    void notePushes (const juce::dsp::AudioBlock<float>& piece) noexcept;

    GlideState current;
    float smoothing = 0.01f;
    std::vector<LagrangeDelayLine> lines;
    // The lines' read setting, which only a glide below zero leaves unchanged for a sample.
    LagrangeDelayLine::Tap currentTap = LagrangeDelayLine::tapFor (0.0f, 0);
    // Per sample of the current piece of the block: the read setting and the feedback amount.
    std::vector<LagrangeDelayLine::Tap> taps;
    std::vector<float> feedbacks;
    // Samples each line holds, and how many were pushed with zeros on every line since the
    // last push of anything else, up to that length.
    int lineLength = 0;
    int silentPushes = 0;
    bool skipsSilence = true;
};
