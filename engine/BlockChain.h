#pragma once

#include "engine/BlockRamp.h"
#include "engine/EngineSettings.h"
#include "engine/FeedbackDelay.h"
#include "engine/GrainEngine.h"
#include "engine/RenderWorkerPool.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <optional>

// Nimbra's whole audio path for one block, in place on the host's block: input gain, input
// meter, mid/side pre-width and the "Feedback 1" echo on a private copy of the input; the grain
// engine records that copy and plays its grains; output meter; the grains, after the output
// gain, mixed with the untouched input by an equal-power law.
//
// A silent block through a chain with nothing left to play (a silent echo line and recording,
// an output stage at rest, gains not ramping) comes out as +0 on the channels the grains reach
// and as it came on any others; then only the bookkeeping runs: glides, voice requests and
// draws, the grains' positions and the envelopes.
//
// "Dry-Wet" (its two equal-power gains) and "Pre-Width" move sample by sample across each block
// from the previous block's values to the new ones (BlockRamp), so automating them leaves no
// staircase at the block rate; unchanged, they are applied as constants.
//
// Threads: prepare and process on the audio thread, never overlapping, with denormals flushed
// by the caller; process allocates nothing. requestClear and seedGenerators may be called from
// any thread: the clear action is carried out by the audio thread at the start of its next
// block, so nothing else ever writes a buffer the audio path reads.
class BlockChain
{
public:
    // The bus channels the meters count: the input level is averaged over every input channel
    // (a sidechain's too), and pre-width applies to a stereo output only.
    struct Layout
    {
        int inputChannels = 2;
        int outputChannels = 2;
    };

    // Linear levels of one block: what the engine hears (after the input gain), and what it plays
    // (before the mix, scaled by the output gain's target).
    struct Levels
    {
        float input = 0.0f;
        float output = 0.0f;
    };

    BlockChain();

    void prepare (const juce::dsp::ProcessSpec& spec, const Layout& layout);

    // Processes the block; blocks longer than the prepared maximum are taken in pieces. Returns
    // the levels of the last piece, or nothing for an empty block or before prepare.
    std::optional<Levels> process (const juce::dsp::AudioBlock<float>& host,
                                   const EngineSettings& settings) noexcept;

    // Silence the recording and the echo and fade the playing grains out, at the next block; a
    // frozen recording is kept.
    void requestClear() noexcept;

    void seedGenerators (std::uint32_t seed) { engine.seedGenerators (seed); }

    // Off, the echo and the engine compute every block in full, silent or not; for tests, which
    // compare both ways bit for bit.
    void setSkipsSilence (bool shouldSkip) noexcept
    {
        skipsSilence = shouldSkip;
        echo.setSkipsSilence (shouldSkip);
        engine.setSkipsSilence (shouldSkip);
    }
    const FeedbackDelay& getEcho() const noexcept { return echo; }

    GrainEngine& getEngine() noexcept { return engine; }
    const GrainEngine& getEngine() const noexcept { return engine; }

private:
    // This block's ramps of the mix's two gains and of the pre-width.
    struct Ramps
    {
        BlockRamp dryGain;
        BlockRamp wetGain;
        BlockRamp preWidth;

        Ramps shiftedBy (int pieceOffset) const noexcept
        {
            return { dryGain.shiftedBy (pieceOffset), wetGain.shiftedBy (pieceOffset),
                     preWidth.shiftedBy (pieceOffset) };
        }
    };

    Ramps rampsFor (const EngineSettings& settings, int blockLength) const noexcept;
    Levels processPiece (const juce::dsp::AudioBlock<float>& host, bool hostSilent,
                         const EngineSettings& settings, const Ramps& ramps) noexcept;
    bool canPassSilence (const juce::dsp::AudioBlock<float>& host, bool hostSilent) const noexcept;
    void passSilence (const juce::dsp::AudioBlock<float>& host, const EngineSettings& settings) noexcept;
    void applyPreWidth (const juce::dsp::AudioBlock<float>& main, const BlockRamp& width) noexcept;
    static void applyGain (float* samples, int numSamples, const BlockRamp& gain) noexcept;
    float levelOf (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) const noexcept;
    static void replaceNonFiniteSamples (const juce::dsp::AudioBlock<float>& block) noexcept;

    // The process's one render pool, shared by every instance; before the engine, so that the
    // engine is gone before the threads it renders with.
    juce::SharedResourcePointer<RenderWorkerPool> renderPool;
    GrainEngine engine { *renderPool };
    FeedbackDelay echo;
    juce::AudioBuffer<float> mainBuffer;
    juce::AudioBuffer<float> wetBuffer;
    juce::AudioBuffer<float> scratchBuffer;
    juce::dsp::Gain<float> inputGain;
    juce::dsp::Gain<float> outputGain;
    Layout layout;
    // The last block's "Dry-Wet" and "Pre-Width", which this block's ramps start from; none
    // before the first block after a preparation.
    std::optional<float> lastMix;
    std::optional<float> lastPreWidth;
    // Set by any thread, taken by the audio thread at a block's start. Relaxed: the request
    // carries no data, and the audio thread writes everything the clear touches.
    std::atomic<bool> clearRequested { false };
    bool skipsSilence = true;
};
