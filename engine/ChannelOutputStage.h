#pragma once

#include "engine/DynamicsChain.h"
#include "engine/SecondOrderFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// One channel of the engine's wet output stage: low-pass and high-pass filters, compressor and
// limiter. The filters share the engine's coefficient sets, so one glide moves every channel.
//
// Each channel owns its filter memory and its dynamics' envelopes and output glide, which
// follow exactly the path they would in one multi-channel processor.
//
// At rest (filter states zero, the limiter's volume not gliding) a block of +0 comes out as +0
// and leaves the filters as they were: passSilence then only lets the envelopes fall.
//
// Every filter and envelope is a recurrence in which each sample waits for the one before, and
// the channels' recurrences are independent: the stages of a pair of channels therefore run in
// one pass, sample by sample, each channel's low-pass feeding its high-pass and that its
// envelopes, which overlaps all their chains and computes each channel exactly as it would
// alone. Only the makeup volume and the clip, which wait for nothing, follow over the block.
//
// Threads: prepare outside processing or on the audio thread before it; process on the audio
// thread. process allocates nothing.
class ChannelOutputStage
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    ChannelOutputStage (Coefficients::Ptr lowPassCoefficients, Coefficients::Ptr highPassCoefficients);

    // spec describes the engine's block; the stage takes one channel of it.
    void prepare (const juce::dsp::ProcessSpec& spec);
    // Each stage's filters and envelopes over the same stretch of its own channel, in place (a
    // filter state too small to matter is snapped to zero after it when snapAfter is set).
    // Defined for one and two channels.
    template <size_t numChannels>
    static void process (const std::array<ChannelOutputStage*, numChannels>& stages,
                         const std::array<float*, numChannels>& channels, int numSamples,
                         bool snapAfter) noexcept;
    // Then the limiter's makeup volume and the clip, over the whole block.
    void applyMakeup (float* samples, int numSamples) noexcept { dynamics.applyMakeup (samples, numSamples); }

    bool isAtRest() const noexcept;
    // As process on numSamples samples of +0, which come out as +0, while at rest.
    void passSilence (int numSamples) noexcept { dynamics.passSilence (numSamples); }

private:
    SecondOrderFilter lowPass;
    SecondOrderFilter highPass;
    DynamicsChain dynamics;
};
