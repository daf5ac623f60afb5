#pragma once

#include "engine/DynamicsChain.h"
#include "engine/SecondOrderFilter.h"

#include <juce_dsp/juce_dsp.h>

// One channel of the engine's wet output stage: low-pass and high-pass filters, compressor and
// limiter. The filters share the engine's coefficient sets, so one glide moves every channel.
//
// Each channel owns its filter memory and its dynamics' envelopes and output glide, which
// follow exactly the path they would in one multi-channel processor.
//
// At rest (filter states zero, the limiter's volume not gliding) a block of +0 comes out as +0
// and leaves the filters as they were: passSilence then only lets the envelopes fall.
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
    // The filters over a stretch of samples in place (a state too small to matter is snapped to
    // zero after it when snapAfter is set), then the dynamics over a block.
    void filter (float* samples, int numSamples, bool snapAfter) noexcept;
    void compress (float* samples, int numSamples) noexcept { dynamics.process (samples, numSamples); }

    bool isAtRest() const noexcept;
    // As process on numSamples samples of +0, which come out as +0, while at rest.
    void passSilence (int numSamples) noexcept { dynamics.passSilence (numSamples); }

private:
    SecondOrderFilter lowPass;
    SecondOrderFilter highPass;
    DynamicsChain dynamics;
};
