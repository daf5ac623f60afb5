#include "engine/GrainMixer.h"

#include "engine/GrainPool.h"
#include "engine/RenderPool.h"

#include <span>

namespace
{
void renderSamples (std::span<const GrainBlock> blocks, const DelayMemoryView& memory,
                    const GrainRenderer::Output& target, int from, int to) noexcept
{
    for (const auto& block : blocks)
        GrainRenderer::render (block, memory, target, from, to);
}
} // namespace

void GrainMixer::prepare (int numChannels, int maxBlockSize)
{
    activeGrains.reserve (GrainPool::grainCount);
    activeBlocks.reserve (GrainPool::grainCount);
    sharedBlocks.reserve (GrainPool::grainCount);
    outputChannels.assign (static_cast<size_t> (numChannels), nullptr);

    const auto stride = (maxBlockSize + mixAlignment - 1) / mixAlignment * mixAlignment;
    rangeMixStorage.assign (static_cast<size_t> (numChannels * stride + mixAlignment), 0.0f);
    auto* first = rangeMixStorage.data();
    const auto misalignment = reinterpret_cast<std::uintptr_t> (first) % (mixAlignment * sizeof (float));
    if (misalignment != 0)
        first += (mixAlignment * sizeof (float) - misalignment) / sizeof (float);
    rangeMixChannels.resize (static_cast<size_t> (numChannels));
    for (int channel = 0; channel < numChannels; ++channel)
        rangeMixChannels[static_cast<size_t> (channel)] = first + channel * stride;
}

GrainRenderer::Output GrainMixer::render (GrainPool& pool, const DelayMemoryView& memory,
                                          const juce::dsp::AudioBlock<float>& output,
                                          RenderPool* parallel) noexcept
{
    output.clear();
    const auto numSamples = static_cast<int> (output.getNumSamples());
    const auto numChannels = static_cast<int> (output.getNumChannels());
    const auto rendered = std::min (numChannels, static_cast<int> (outputChannels.size()));
    for (int channel = 0; channel < rendered; ++channel)
        outputChannels[static_cast<size_t> (channel)] =
            output.getChannelPointer (static_cast<size_t> (channel));

    activeGrains.clear();
    activeBlocks.clear();
    for (int i = 0; i < pool.size(); ++i)
    {
        const auto& grain = pool[i];
        if (grain.getState() == Playing)
        {
            activeGrains.push_back (i);
            activeBlocks.push_back (grain.describeBlock (numSamples, numChannels));
        }
    }

    GrainRenderer::Output mix;
    const auto rangeLength = parallel != nullptr && !activeBlocks.empty()
                                 ? rangeLengthFor (numSamples, parallel->getNumWorkers() + 1)
                                 : 0;
    if (rangeLength > 0)
    {
        // The pool reads its own copy: the workers read every line of it in the last block, and
        // describing the grains straight into those lines made each store wait for its line to
        // come back from a worker's cache, which doubled the time spent here. One copy moves
        // them all at once.
        sharedBlocks.assign (activeBlocks.begin(), activeBlocks.end());
        mix = { rangeMixChannels.data(), rendered };

        // Ranges accumulate in the mixer's own buffer, whose rows start on cache lines and whose
        // ranges span whole lines: threads then never write to the same line, as they would at
        // the range edges of a host buffer with arbitrary alignment, once per grain. The sums
        // start from zero exactly as in the cleared output.
        const std::span<const GrainBlock> blocks { sharedBlocks };
        const auto numRanges = (numSamples + rangeLength - 1) / rangeLength;
        parallel->forEach (numRanges,
                           [&] (int range) noexcept
                           {
                               const auto from = range * rangeLength;
                               const auto to = std::min (from + rangeLength, numSamples);
                               for (int channel = 0; channel < mix.numChannels; ++channel)
                                   juce::FloatVectorOperations::clear (mix.channels[channel] + from,
                                                                       to - from);
                               renderSamples (blocks, memory, mix, from, to);
                           });
    }
    else
    {
        renderSamples (activeBlocks, memory, { outputChannels.data(), rendered }, 0, numSamples);
    }

    for (size_t i = 0; i < activeGrains.size(); ++i)
        pool[activeGrains[i]].finishBlock (activeBlocks[i]);
    return mix;
}

// A few ranges per thread, so that a worker that wakes late still takes a share; each range a
// whole number of vectors. 0 when the block is too short to split.
int GrainMixer::rangeLengthFor (int numSamples, int threads) const noexcept
{
    constexpr int rangesPerThread = 2;
    constexpr int minimumRange = 64;
    if (threads < 2 || numSamples < 2 * minimumRange)
        return 0;

    const auto wanted = (numSamples + threads * rangesPerThread - 1) / (threads * rangesPerThread);
    const auto aligned = (wanted + mixAlignment - 1) / mixAlignment * mixAlignment;
    return std::max (minimumRange, aligned);
}
