#pragma once

#include "engine/DelayMemory.h"
#include "engine/EngineSettings.h"
#include "engine/GrainMixer.h"
#include "engine/GrainPool.h"
#include "engine/WetOutputStage.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <optional>

class RenderWorkerPool;

// The granular core: a ten-second circular recording of what it hears, a pool of grain voices
// that play it back, and the wet output stage (filters, compressor, limiter, "Feedback 2"
// write-back into the recording, makeup gain). Frozen, the recording holds what it has and the
// grains go on playing from it.
//
// With the same settings and input its output is the same at every block size, bit for bit:
// voices draw their grains at the very sample they are due (GrainPool), the filters glide on
// their own clock (WetOutputStage), and blocks are processed in pieces of at most
// Grain::maxPieceSamples, which no grain reads less than a piece behind, so that every sample a
// grain reads holds its recording and its "Feedback 2" write-back, whatever the block size.
//
// Threads: prepare and process run on the audio thread and never overlap; so does clear, which
// the block chain calls when the user's clear action arrives. process allocates nothing and
// takes no lock; it draws the grains it requests itself. seedGenerators may be called from any
// thread.
class GrainEngine
{
public:
    explicit GrainEngine (RenderWorkerPool& renderPool);

    GrainEngine (const GrainEngine&) = delete;
    GrainEngine& operator= (const GrainEngine&) = delete;

    void prepare (const juce::dsp::ProcessSpec& spec);

    // Records input and writes the block's grains into output, of the same length.
    void process (const juce::dsp::AudioBlock<float>& input, const juce::dsp::AudioBlock<float>& output,
                  const EngineSettings& settings) noexcept;

    // True when a block of zeros over numChannels channels would come out as +0 and leave
    // nothing but bookkeeping behind (the recording is silent, the output stage at rest):
    // passSilence then does what process would, without the output.
    bool canPassSilence (size_t numChannels) const noexcept;
    // True when the last process wrote nothing but +0.
    bool producedSilence() const noexcept { return outputSilent; }
    void passSilence (size_t numChannels, int numSamples, const EngineSettings& settings) noexcept;

    // Silences the recording at once and fades every playing grain out.
    void clear() noexcept;

    // True while the recording holds only zeros: the grains then add exact zeros, and a block
    // costs their bookkeeping alone (and the output stage's, once it has come to rest).
    bool isSilent() const noexcept { return memory.isSilent(); }
    // Off, every block is computed in full, silent or not; for tests, which compare both ways
    // bit for bit.
    void setSkipsSilence (bool shouldSkip) noexcept { skipsSilence = shouldSkip; }

    // Makes every voice's random sequence reproducible, now and after every later prepare.
    void seedGenerators (std::uint32_t seed) { pool.seedGenerators (seed); }

    // For tests and benchmarks, which look at the voices and the recording between blocks.
    GrainPool& getPool() noexcept { return pool; }
    const GrainPool& getPool() const noexcept { return pool; }
    const DelayMemory& getMemory() const noexcept { return memory; }
    float getLowPassCutoff() const noexcept { return outputStage.getLowPassCutoff(); }
    float getHighPassCutoff() const noexcept { return outputStage.getHighPassCutoff(); }

private:
    void beginBlock (const EngineSettings& settings) noexcept;
    void holdRecording (bool shouldHold) noexcept;
    // Calls piece (offset, length) for the pieces of a block of numSamples.
    template <typename Piece>
    static void forEachPiece (int numSamples, Piece&& piece) noexcept;
    void processPiece (const juce::dsp::AudioBlock<float>& input, const juce::dsp::AudioBlock<float>& output,
                       const EngineSettings& settings, int offset, const BlockRamp& feedback) noexcept;
    // What the voices see of the piece that starts offset samples into the block.
    GrainPool::Piece pieceOf (const EngineSettings& settings, int offset, int numSamples,
                              int numChannels) const noexcept;

    DelayMemory memory;
    GrainPool pool;
    GrainMixer mixer;
    WetOutputStage outputStage;
    double sampleRate = 0.0; // the host rate's whole-number part, as the grains count samples
    bool skipsSilence = true;
    // "Freeze" as the last block had it: nothing is recorded or fed back, and the memory does not
    // advance.
    bool frozen = false;
    bool outputSilent = true;
    // The last block's "Feedback 2", which this block's write-back moves on from sample by sample,
    // so that automating it leaves no step in what the grains read later; none before the first
    // block after a preparation.
    std::optional<float> lastFeedback;
};
