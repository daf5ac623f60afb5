#pragma once

#include "engine/ChannelOutputStage.h"
#include "engine/CutoffGlide.h"

#include "parameters/ParameterTable.h"

#include <memory>
#include <vector>

// The grains' way out: low-pass and high-pass filters whose cutoffs glide over 50 ms, then a
// compressor and a limiter, one independent stage per channel sharing the two coefficient sets.
//
// The glide moves in steps of glideStepSamples on the stage's own clock of samples since it was
// prepared, whatever the host's blocks: a block's cutoffs become the target at the next step,
// every step that moves writes new coefficients for the samples up to the next one, and the
// filters' tiny states snap to zero at the steps too. With the same cutoffs and input, the output
// is then the same at every block size, bit for bit, and a glide has one shape at all of them.
//
// Threads: the audio thread alone. Only prepare allocates.
class WetOutputStage
{
public:
    WetOutputStage();

    void prepare (const juce::dsp::ProcessSpec& spec, int sampleRateInt);

    // The cutoffs the filters glide toward from the next step on.
    void setTargets (float lowPassHz, float highPassHz) noexcept;

    // Processes output in place.
    void process (const juce::dsp::AudioBlock<float>& output) noexcept;

    // Whether the first numChannels channels are at rest: a block of +0 (the grains added
    // nothing) then comes out as it went in, and passSilence moves their envelopes as process
    // would have.
    bool isAtRest (size_t numChannels) const noexcept;
    void passSilence (size_t numChannels, int numSamples) noexcept;

    float getLowPassCutoff() const noexcept { return lowPassGlide.getCutoff(); }
    float getHighPassCutoff() const noexcept { return highPassGlide.getCutoff(); }

    static constexpr int glideStepSamples = 32;

private:
    using Coefficients = CutoffGlide::Coefficients;

    void glide (float lowPassHz, float highPassHz, int numSamples) noexcept;
    // Calls stretch (first sample, length) for the stretches of the next numSamples samples
    // between steps, taking each step's glide before its stretch; at the end of a stretch that
    // ends on a step, snap is set.
    template <typename Stretch>
    void forEachStretch (int numSamples, Stretch&& stretch) noexcept;
    // Calls run (stages, channel pointers from sample first on) for the first numChannels
    // channels of output two at a time, then for the one left over: a pair's stages run in one
    // pass (ChannelOutputStage).
    template <typename Run>
    void forEachChannelPair (const juce::dsp::AudioBlock<float>& output, size_t numChannels, int first,
                             Run&& run) noexcept;

    Coefficients::Ptr lowPass;
    Coefficients::Ptr highPass;
    CutoffGlide lowPassGlide;
    CutoffGlide highPassGlide;
    double sampleRate = 0.0;
    float glideSamples = 0.0f;
    float lowPassTarget = ParameterTable::maxCutoffHz;
    float highPassTarget = ParameterTable::minCutoffHz;
    // Samples since the last step, 0 to glideStepSamples - 1.
    int sinceStep = 0;
    std::vector<std::unique_ptr<ChannelOutputStage>> channels;
};
