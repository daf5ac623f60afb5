#pragma once

#include "engine/GrainBlock.h"
#include "engine/GrainRenderer.h"
#include "engine/RenderCostModel.h"
#include "engine/RenderJob.h"

#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <optional>
#include <vector>

class GrainPool;
class RenderWorkerPool;

// Adds every playing grain's block into the wet output and advances the grains past it: on the
// audio thread alone, or split by time ranges over the render pool when the block's work pays
// for it. Either way each output sample receives the grains in ascending index order with the
// same roundings, so both give the same output bit for bit.
//
// Threads: prepare, render and the late-reader calls on the audio thread; the pool's workers
// render ranges into the mixer's own buffer while render runs, and render never waits for them
// past a bound (see RenderWorkerPool::run). A worker render overtook may go on reading the
// delay memory after render returned: lateReads() says where, and the memory's owner keeps its
// writes off those positions until the worker has left. Only prepare allocates; prepare and
// destruction wait until no worker can still be inside a range.
class GrainMixer : private RenderJob
{
public:
    explicit GrainMixer (RenderWorkerPool& renderPool);
    ~GrainMixer() override;

    void prepare (int numChannels, int maxBlockSize);

    // Renders the pool's playing grains over memory into output (cleared first) for one block.
    void render (GrainPool& pool, const DelayMemoryView& memory, const juce::dsp::AudioBlock<float>& output,
                 bool multiThreading) noexcept;

    // True when the last block was split over the pool: the next one most likely is too.
    bool renderedInParallel() const noexcept { return lastBlockParallel; }

    // The relative positions of the memory given to the last parallel block (taps included)
    // that its grains read.
    struct ReadSpan
    {
        std::int64_t lowest = 0;
        std::int64_t highest = 0;
    };
    // Right after a block rendered in parallel: where a worker may still be reading the memory
    // (one render overtook, or one on its way out), else nothing.
    std::optional<ReadSpan> lateReads() const noexcept;
    // True when no worker reads the memory any more.
    bool hasNoLateReader() const noexcept { return isIdle(); }
    // Waits until no worker reads the memory any more: for a worker that has been descheduled for
    // about as long as the memory holds beyond what it reads.
    void waitForLateReader() const noexcept;

private:
    void renderItem (int item, Lane lane) noexcept override;
    bool renderInParallel (const DelayMemoryView& memory, double work, int numSamples) noexcept;
    int rangeLengthFor (int numSamples, int threads) const noexcept;

    RenderWorkerPool& renderPool;
    RenderCostModel costModel;

    // The playing grains of the current block and what each plays in it.
    std::vector<int> activeGrains;
    std::vector<GrainBlock> activeBlocks;
    std::vector<float*> outputChannels;
    int renderedChannels = 0;
    bool lastBlockParallel = false;

    // What the ranges read and where the workers write: set before a parallel run and left
    // unchanged until the job is idle, so a worker that finishes late reads what it started
    // with. The delay memory is the exception: a worker the caller overtook may still read it
    // for the rest of one grain while the next block records into it; its result is dropped. The workers read
    // their own copy of the blocks: describing the grains straight into lines the workers read in the last
    // block made each store wait for its line to come back from a worker's cache.
    std::vector<GrainBlock> sharedBlocks;
    DelayMemoryView sharedMemory;
    int sharedChannels = 0;
    int sharedSamples = 0;
    int rangeLength = 0;
    // The workers' lane: rows aligned to cache lines of mixAlignment floats, and ranges of whole
    // lines, so threads never write to the same line. The caller's lane is the output itself.
    static constexpr int mixAlignment = 16;
    std::vector<float> workerMixStorage;
    std::vector<float*> workerMixChannels;
};
