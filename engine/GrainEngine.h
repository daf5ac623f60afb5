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

// The granular core: a ten-second circular recording of what it hears, a pool of 129 grain
// voices that play it back, and the wet output stage (filters, compressor, limiter, "Feedback 2"
// write-back into the recording, makeup gain). Frozen, the recording holds what it has and the
// grains go on playing from it.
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
    void passSilence (size_t numChannels, int numSamples, const EngineSettings& settings) noexcept;

    // Silences the recording at once and fades every playing grain out. Clearing rewrites the
    // whole memory, which a late render worker may still read: clear waits for it then, so a
    // caller that must not wait asks mayClearAtOnce first and clears in a later block.
    void clear() noexcept;
    bool mayClearAtOnce() const noexcept { return mixer.hasNoLateReader(); }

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

    // True when the last block's grains were rendered on the render pool and the recording is
    // not silent, so the next block's grains most likely go to the pool too.
    bool rendersInParallel() const noexcept { return mixer.renderedInParallel() && !memory.isSilent(); }

private:
    // A render worker overtaken in an earlier block may still read the memory. Everything is
    // counted in the order the recording writes (DelayMemory::writeOrderOf) from the first
    // position recorded in that block: the positions the worker reads, from firstRead to
    // lastRead (which may pass the memory's length and go on from 0), and those the current
    // block writes.
    struct LateReader
    {
        std::int64_t firstRead = 0;
        std::int64_t lastRead = 0;
        std::int64_t blockStart = 0;
        int blockLength = 0;
    };

    void beginBlock (int numSamples, const EngineSettings& settings) noexcept;
    void holdRecording (bool shouldHold) noexcept;
    void endBlock (const EngineSettings& settings) noexcept;
    void keepClearOfLateReader() noexcept;
    LateReader lateReaderOf (const GrainMixer::ReadSpan& reads, int numSamples) const noexcept;
    bool currentBlockWritesWhatLateReaderReads() const noexcept;
    void feedBack (const juce::dsp::AudioBlock<float>& output, float amount) noexcept;
    void writeDeferredFeedback() noexcept;

    DelayMemory memory;
    GrainPool pool;
    // After the memory, so that it is gone (and no worker reads the memory) before the memory.
    GrainMixer mixer;
    WetOutputStage outputStage;
    double sampleRate = 0.0; // the host rate's whole-number part, as the grains count samples

    std::optional<LateReader> lateReader;
    // A block's "Feedback 2" write that had to wait for such a worker: written at the next
    // block's start.
    juce::AudioBuffer<float> deferredFeedback;
    int deferredFeedbackLength = 0;
    int deferredFeedbackChannels = 0;
    float deferredFeedbackAmount = 0.0f;
    bool skipsSilence = true;
    // "Freeze" as the last block had it: nothing is recorded or fed back, and the memory does not
    // advance.
    bool frozen = false;
};
