#pragma once

#include "engine/GrainBlock.h"
#include "engine/GrainRenderer.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

class GrainPool;
class RenderPool;

// Adds every playing grain's block into the wet output and advances the grains past it: on the
// audio thread alone, or split by time ranges over a render pool. Either way each output sample
// receives the grains in ascending index order with the same roundings, so both give the same
// output bit for bit.
//
// Threads: prepare and render on the audio thread; the render pool's threads run the ranges
// while render waits for them. Only prepare allocates.
class GrainMixer
{
public:
    void prepare (int numChannels, int maxBlockSize);

    // Renders the pool's playing grains over memory for one block. Returns where they are: the
    // serial path leaves them in output (no channels returned); the parallel path leaves them in
    // the mix returned, whose channel c the output stage takes into output channel c.
    GrainRenderer::Output render (GrainPool& pool, const DelayMemoryView& memory,
                                  const juce::dsp::AudioBlock<float>& output, RenderPool* parallel) noexcept;

private:
    int rangeLengthFor (int numSamples, int threads) const noexcept;

    // The playing grains of the current block and what each plays in it.
    std::vector<int> activeGrains;
    std::vector<GrainBlock> activeBlocks;
    // What the parallel path's threads read: a copy of activeBlocks (see render).
    std::vector<GrainBlock> sharedBlocks;
    std::vector<float*> outputChannels;
    // The parallel path's mix: rows aligned to cache lines of mixAlignment floats.
    static constexpr int mixAlignment = 16;
    std::vector<float> rangeMixStorage;
    std::vector<float*> rangeMixChannels;
};
