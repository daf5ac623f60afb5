#pragma once

#include "engine/PeakCompressor.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// The wet signal's dynamics for one channel: a compressor, then a limiter built exactly like
// juce::dsp::Limiter (a fast compressor, a brick-wall compressor, a gliding makeup volume and a
// clip at full scale).
//
// The three compressors each follow an envelope in which every sample waits for the one
// before. Processed one after the other over a block, each leaves the processor idle while
// that chain settles; processed sample by sample in one pass, the three chains overlap, and
// the chains of several channels in one pass overlap six or more. The pass runs on copies of
// the compressors, which no store into the samples can alias, so the envelopes stay in
// registers. Every compressor sees the same samples in the same order as it would alone, so
// the result is the same bit for bit.
//
// At rest (the makeup volume no longer gliding) a block of +0 comes out as +0: passSilence
// then only lets the envelopes fall as the block would have.
//
// Threads: prepare outside processing or on the audio thread; process on one thread at a time.
// process allocates nothing.
class DynamicsChain
{
public:
    struct Settings
    {
        float compressorThresholdDb;
        float compressorRatio;
        float compressorAttackMs;
        float compressorReleaseMs;
        float limiterThresholdDb;
        float limiterReleaseMs;
    };

    // spec must describe one channel.
    void prepare (const juce::dsp::ProcessSpec& spec, const Settings& settings);
    void process (float* samples, int numSamples) noexcept { process<1> ({ this }, { samples }, numSamples); }
    // Each chain over the same numSamples of its own channel in one pass (defined for one and two
    // channels).
    template <size_t numChannels>
    static void process (const std::array<DynamicsChain*, numChannels>& chains,
                         const std::array<float*, numChannels>& channels, int numSamples) noexcept;

    bool isAtRest() const noexcept { return !limiterVolume.isSmoothing(); }
    // As process on numSamples samples of +0, which come out as +0, while at rest.
    void passSilence (int numSamples) noexcept;

private:
    void configureLimiter (float thresholdDb, float releaseMs);

    PeakCompressor compressor;
    PeakCompressor limiterFirstStage;
    PeakCompressor limiterSecondStage;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> limiterVolume;
};
