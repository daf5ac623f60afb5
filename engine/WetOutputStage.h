#pragma once

#include "engine/ChannelOutputStage.h"
#include "engine/CutoffGlide.h"

#include <memory>
#include <vector>

// The grains' way out: low-pass and high-pass filters whose cutoffs glide over 50 ms, then a
// compressor and a limiter, one independent stage per channel sharing the two coefficient sets.
//
// Threads: the audio thread alone. Only prepare allocates.
class WetOutputStage
{
public:
    WetOutputStage();

    void prepare (const juce::dsp::ProcessSpec& spec, int sampleRateInt);

    // One glide step of numSamples toward the block's cutoffs.
    void glide (float lowPassHz, float highPassHz, int numSamples) noexcept;

    // Processes output in place.
    void process (const juce::dsp::AudioBlock<float>& output) noexcept;

    // Whether the first numChannels channels are at rest: a block of +0 (the grains added
    // nothing) then comes out as it went in, and passSilence moves their envelopes as process
    // would have.
    bool isAtRest (size_t numChannels) const noexcept;
    void passSilence (size_t numChannels, int numSamples) noexcept;

    float getLowPassCutoff() const noexcept { return lowPassGlide.getCutoff(); }
    float getHighPassCutoff() const noexcept { return highPassGlide.getCutoff(); }

private:
    using Coefficients = CutoffGlide::Coefficients;

    Coefficients::Ptr lowPass;
    Coefficients::Ptr highPass;
    CutoffGlide lowPassGlide;
    CutoffGlide highPassGlide;
    double sampleRate = 0.0;
    float glideSamples = 0.0f;
    std::vector<std::unique_ptr<ChannelOutputStage>> channels;
};
