#pragma once

#include "engine/GrainBlock.h"
#include "engine/GrainRenderer.h"
#include "engine/RenderCostModel.h"
#include "engine/RenderJob.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

class GrainPool;
class RenderWorkerPool;

// Adds every playing grain's block into the wet output and advances the grains past it: on the
// audio thread alone, or split into time ranges over the render pool when the block's work pays
// for it (RenderCostModel). Either way each output sample receives the grains in ascending index
// order with the same roundings, so both give the same output bit for bit.
//
// Threads: prepare and render on the audio thread; while render runs a split block, the pool's
// workers render ranges straight into the output, and render returns once every range is done,
// so nobody reads the delay memory or the grains after it. Only prepare allocates.
class GrainMixer : private RenderJob
{
public:
    explicit GrainMixer (RenderWorkerPool& renderPool);

    void prepare (int numChannels);

    // Renders the pool's playing grains over memory into output (cleared first) for one block.
    void render (GrainPool& pool, const DelayMemoryView& memory, const juce::dsp::AudioBlock<float>& output,
                 bool multiThreading) noexcept;

private:
    void renderItem (int item) noexcept override;
    void renderRange (int from, int to) noexcept;

    RenderWorkerPool& renderPool;
    RenderCostModel costModel;

    // The current block: its playing grains, what each plays in it, where it reads and writes.
    // Written before a split block's ranges are handed out and only read while they render.
    std::vector<int> activeGrains;
    std::vector<GrainBlock> activeBlocks;
    std::vector<float*> outputChannels;
    DelayMemoryView memory;
    int renderedChannels = 0;
    int blockLength = 0;
    int rangeLength = 0;
};
