/*
 * Mixes one piece of grain output. render clears the output, gathers every sound stretch that
 * GrainPool::playPiece reports into activeBlocks, and weighs the piece's work as stretch samples
 * times channels. The cost model then picks a range length. With a split, the worker pool calls
 * renderItem once per range; otherwise renderRange covers the whole block on the calling thread.
 * The channel pointers, memory view and lengths that render sets are only read while the ranges
 * run.
 */
#include "engine/GrainMixer.h"

#include "engine/GrainPool.h"
#include "engine/RenderWorkerPool.h"

GrainMixer::GrainMixer (RenderWorkerPool& pool)
    : renderPool (pool)
{
}

void GrainMixer::prepare (int numChannels)
{
    // Reserving maxStretches here lets the push_back in render run without allocating; the jassert
    // in render checks that bound.
    activeBlocks.reserve (static_cast<size_t> (maxStretches));
    outputChannels.assign (static_cast<size_t> (numChannels), nullptr);
}

void GrainMixer::render (GrainPool& pool, const GrainPool::Piece& piece,
                         const juce::dsp::AudioBlock<float>& output, bool multiThreading) noexcept
{
    output.clear();
    memory = piece.memory;
    blockLength = static_cast<int> (output.getNumSamples());
    const auto numChannels = static_cast<int> (output.getNumChannels());
    // Output channels beyond those prepared stay cleared and get no grains.
    renderedChannels = std::min (numChannels, static_cast<int> (outputChannels.size()));
    for (int channel = 0; channel < renderedChannels; ++channel)
        outputChannels[static_cast<size_t> (channel)] =
            output.getChannelPointer (static_cast<size_t> (channel));

    activeBlocks.clear();
    double work = 0.0;
    pool.playPiece (piece,
                    [&] (int, const GrainBlock& block)
                    {
                        jassert (activeBlocks.size() < activeBlocks.capacity());
                        activeBlocks.push_back (block);
                        work += static_cast<double> (block.numSamples);
                    });
    // For example, three stretches of 256 samples over 2 channels give a work of 1536.
    work *= static_cast<double> (renderedChannels);

    if (!activeBlocks.empty())
    {
        const auto start = juce::Time::getHighResolutionTicks();
        // The count includes the calling thread as well as the workers; a range length of 0 means
        // no split.
        rangeLength =
            multiThreading ? costModel.rangeLengthFor (work, blockLength, renderPool.getNumWorkers() + 1) : 0;
        // Ceiling division, so that a block of 512 with ranges of 200 gives 3 items; if run
        // returns false, the whole block renders here instead.
        const auto split =
            rangeLength > 0 && renderPool.run (*this, (blockLength + rangeLength - 1) / rangeLength);
        if (!split)
            renderRange (0, blockLength);
        // The timing covers whichever path ran, and the split flag goes with it.
        costModel.rendered (work, juce::Time::getHighResolutionTicks() - start, split);
    }
}

void GrainMixer::renderItem (int item) noexcept
{
    const auto from = item * rangeLength;
    // The last range is clipped to the block: item 2 of the example runs from 400 to min (600,
    // 512) = 512.
    renderRange (from, std::min (from + rangeLength, blockLength));
}

void GrainMixer::renderRange (int from, int to) noexcept
{
    // Each grain's reads are requested while the grain before it renders.
    const GrainRenderer::Output target { outputChannels.data(), renderedChannels };
    const auto count = activeBlocks.size();
    if (count > 0)
        GrainRenderer::prefetch (activeBlocks[0], memory, renderedChannels, from, to);
    for (size_t i = 0; i < count; ++i)
    {
        if (i + 1 < count)
            GrainRenderer::prefetch (activeBlocks[i + 1], memory, renderedChannels, from, to);
        GrainRenderer::render (activeBlocks[i], memory, target, from, to);
    }
}
