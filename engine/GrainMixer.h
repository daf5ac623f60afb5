#pragma once

#include "engine/GrainBlock.h"
#include "engine/GrainPool.h"
#include "engine/GrainRenderer.h"
#include "engine/RenderCostModel.h"
#include "engine/RenderJob.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

class RenderWorkerPool;

// Takes the pool's voices through one piece of output and adds every stretch of sound they play
// into it: on the audio thread alone, or split into time ranges over the render pool when the
// piece's work pays for it (RenderCostModel). Either way each output sample receives the grains
// in ascending voice order with the same roundings, so both give the same output bit for bit.
//
// Threads: prepare and render on the audio thread; while render runs a split block, the pool's
// workers render ranges straight into the output, and render returns once every range is done,
// so nobody reads the delay memory or the grains after it. Only prepare allocates.
class GrainMixer : private RenderJob
{
public:
    explicit GrainMixer (RenderWorkerPool& renderPool);

    void prepare (int numChannels);

    // Plays the pool's voices through the piece into output (cleared first).
    void render (GrainPool& pool, const GrainPool::Piece& piece, const juce::dsp::AudioBlock<float>& output,
                 bool multiThreading) noexcept;

    // The most stretches of sound the voices can play in one piece.
    static constexpr int maxStretches =
        GrainPool::grainCount * (Grain::maxPieceSamples / Grain::shortestSlotSamples + 1);

private:
    void renderItem (int item) noexcept override;
    void renderRange (int from, int to) noexcept;

    RenderWorkerPool& renderPool;
    RenderCostModel costModel;

    // The current piece: what each voice plays in it, where it reads and writes. Written before
    // a split piece's ranges are handed out and only read while they render.
    std::vector<GrainBlock> activeBlocks;
    std::vector<float*> outputChannels;
    DelayMemoryView memory;
    int renderedChannels = 0;
    int blockLength = 0;
    int rangeLength = 0;
};
