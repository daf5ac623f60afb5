#pragma once

#include "engine/PeakCompressor.h"

#include <juce_dsp/juce_dsp.h>

// The wet signal's dynamics for one channel: a compressor, then a limiter built exactly like
// juce::dsp::Limiter (a fast compressor, a brick-wall compressor, a gliding makeup volume and a
// clip at full scale).
//
// The three compressors each follow an envelope in which every sample waits for the one
// before. Processed one after the other over a block, each leaves the processor idle while
// that chain settles; stepped sample by sample in one pass, their chains overlap. Envelopes
// holds the three as a value: a pass runs on a copy, which no store into the samples can alias,
// so the envelopes stay in registers, and the output stage steps it beside its filters and
// beside the other channel's. Every compressor sees the same samples in the same order as it
// would alone, so the result is the same bit for bit.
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

    // The three compressors in series, as a value: a caller steps a copy sample by sample over a
    // stretch (beside other channels' and other recurrences) and hands it back with finish.
    struct Envelopes
    {
        float processSample (float input) noexcept
        {
            return limiterSecondStage.processSample (
                limiterFirstStage.processSample (compressor.processSample (input)));
        }

        PeakCompressor compressor;
        PeakCompressor limiterFirstStage;
        PeakCompressor limiterSecondStage;
    };

    // spec must describe one channel.
    void prepare (const juce::dsp::ProcessSpec& spec, const Settings& settings);
    // The whole chain over a block in place: the envelopes, then the makeup volume and the clip.
    void process (float* samples, int numSamples) noexcept;

    Envelopes start() const noexcept { return envelopes; }
    void finish (const Envelopes& stepped) noexcept { envelopes = stepped; }
    // The limiter's makeup volume and the clip at full scale, over a block the envelopes have
    // been stepped over.
    void applyMakeup (float* samples, int numSamples) noexcept;

    bool isAtRest() const noexcept { return !limiterVolume.isSmoothing(); }
    // As process on numSamples samples of +0, which come out as +0, while at rest.
    void passSilence (int numSamples) noexcept;

private:
    void configureLimiter (float thresholdDb, float releaseMs);

    Envelopes envelopes;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> limiterVolume;
};
