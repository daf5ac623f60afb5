#include "engine/GrainMixer.h"

#include "engine/GrainPool.h"
#include "engine/RenderWorkerPool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <thread>

namespace
{
void renderSamples (std::span<const GrainBlock> blocks, const DelayMemoryView& memory,
                    const GrainRenderer::Output& target, int from, int to) noexcept
{
    for (int channel = 0; channel < target.numChannels; ++channel)
        juce::FloatVectorOperations::clear (target.channels[channel] + from, to - from);
    for (const auto& block : blocks)
        GrainRenderer::render (block, memory, target, from, to);
}

// A worker that took a range is given this long beyond twice what the caller needs for one
// before the caller renders the range itself.
constexpr double takeOverSlackSeconds = 20.0e-6;
constexpr double takeOverRanges = 2.0;
} // namespace

GrainMixer::GrainMixer (RenderWorkerPool& pool)
    : renderPool (pool)
{
}

GrainMixer::~GrainMixer()
{
    renderPool.release (*this);
}

void GrainMixer::prepare (int numChannels, int maxBlockSize)
{
    renderPool.release (*this);

    activeGrains.reserve (GrainPool::grainCount);
    activeBlocks.reserve (GrainPool::grainCount);
    sharedBlocks.reserve (GrainPool::grainCount);
    outputChannels.assign (static_cast<size_t> (numChannels), nullptr);

    const auto stride = (maxBlockSize + mixAlignment - 1) / mixAlignment * mixAlignment;
    workerMixStorage.assign (static_cast<size_t> (numChannels * stride + mixAlignment), 0.0f);
    auto* first = workerMixStorage.data();
    const auto misalignment = reinterpret_cast<std::uintptr_t> (first) % (mixAlignment * sizeof (float));
    if (misalignment != 0)
        first += (mixAlignment * sizeof (float) - misalignment) / sizeof (float);
    workerMixChannels.resize (static_cast<size_t> (numChannels));
    for (int channel = 0; channel < numChannels; ++channel)
        workerMixChannels[static_cast<size_t> (channel)] = first + channel * stride;
}

void GrainMixer::render (GrainPool& pool, const DelayMemoryView& memory,
                         const juce::dsp::AudioBlock<float>& output, bool multiThreading) noexcept
{
    output.clear();
    const auto numSamples = static_cast<int> (output.getNumSamples());
    const auto numChannels = static_cast<int> (output.getNumChannels());
    renderedChannels = std::min (numChannels, static_cast<int> (outputChannels.size()));
    for (int channel = 0; channel < renderedChannels; ++channel)
        outputChannels[static_cast<size_t> (channel)] =
            output.getChannelPointer (static_cast<size_t> (channel));

    activeGrains.clear();
    activeBlocks.clear();
    double work = 0.0;
    for (int i = 0; i < pool.size(); ++i)
    {
        const auto& grain = pool[i];
        if (grain.getState() == Playing)
        {
            activeGrains.push_back (i);
            activeBlocks.push_back (grain.describeBlock (numSamples, numChannels));
            work += static_cast<double> (activeBlocks.back().numSamples);
        }
    }
    work *= static_cast<double> (renderedChannels);

    lastBlockParallel = multiThreading && renderInParallel (memory, work, numSamples);
    if (!lastBlockParallel && !activeBlocks.empty())
    {
        const auto start = juce::Time::getHighResolutionTicks();
        renderSamples (activeBlocks, memory, { outputChannels.data(), renderedChannels }, 0, numSamples);
        costModel.renderedSerially (work, juce::Time::getHighResolutionTicks() - start);
    }

    for (size_t i = 0; i < activeGrains.size(); ++i)
        pool[activeGrains[i]].finishBlock (activeBlocks[i]);
}

// Splits the block over the pool when that pays and the pool can take it; false (having
// rendered nothing) otherwise.
bool GrainMixer::renderInParallel (const DelayMemoryView& memory, double work, int numSamples) noexcept
{
    if (activeBlocks.empty() || !renderPool.hasIdleWorker() || !isIdle())
        return false;

    const auto threads = renderPool.getNumWorkers() + 1;
    const auto length = rangeLengthFor (numSamples, threads);
    if (length == 0 || !costModel.pays (work, threads))
        return false;

    sharedBlocks.assign (activeBlocks.begin(), activeBlocks.end());
    sharedMemory = memory;
    sharedChannels = renderedChannels;
    sharedSamples = numSamples;
    rangeLength = length;
    const auto numRanges = (numSamples + length - 1) / length;
    const auto rangeTicks = static_cast<double> (costModel.ticksFor (work / numRanges));
    const auto takeOverAfter = static_cast<juce::int64> (
        takeOverRanges * rangeTicks +
        static_cast<double> (juce::Time::secondsToHighResolutionTicks (takeOverSlackSeconds)));

    const auto answer = renderPool.run (*this, numRanges, takeOverAfter);
    if (!answer.has_value())
        return false;
    costModel.renderedInParallel (*answer);

    for (int range = 0; range < numRanges; ++range)
    {
        if (laneOf (range) != Lane::worker)
            continue;
        const auto from = range * rangeLength;
        const auto count = std::min (from + rangeLength, numSamples) - from;
        for (int channel = 0; channel < renderedChannels; ++channel)
            juce::FloatVectorOperations::copy (outputChannels[static_cast<size_t> (channel)] + from,
                                               workerMixChannels[static_cast<size_t> (channel)] + from,
                                               count);
    }
    return true;
}

void GrainMixer::renderItem (int item, Lane lane) noexcept
{
    const auto from = item * rangeLength;
    const auto to = std::min (from + rangeLength, sharedSamples);
    if (lane == Lane::caller)
    {
        renderSamples (sharedBlocks, sharedMemory, { outputChannels.data(), sharedChannels }, from, to);
        return;
    }

    // A worker the caller overtook stops at the next grain: its range is the caller's now, and
    // the audio thread goes on recording into the memory this range reads.
    const GrainRenderer::Output target { workerMixChannels.data(), sharedChannels };
    for (int channel = 0; channel < target.numChannels; ++channel)
        juce::FloatVectorOperations::clear (target.channels[channel] + from, to - from);
    for (const auto& block : sharedBlocks)
    {
        if (!isStillWorkersItem (item))
            return;
        GrainRenderer::render (block, sharedMemory, target, from, to);
    }
}

std::optional<GrainMixer::ReadSpan> GrainMixer::lateReads() const noexcept
{
    if (!lastBlockParallel || isIdle() || sharedBlocks.empty())
        return {};

    // A grain reads the taps k - 1 to k + 2 around k = trunc (p) at positions p from its block's
    // first to its last; one sample more on each side covers the running sum's rounding.
    constexpr std::int64_t tapsBefore = 1;
    constexpr std::int64_t tapsAfter = 2;
    constexpr std::int64_t roundingMargin = 1;
    auto lowest = std::numeric_limits<double>::max();
    auto highest = std::numeric_limits<double>::lowest();
    for (const auto& block : sharedBlocks)
    {
        const auto last =
            block.position + block.rate * static_cast<double> (std::max (0, block.numSamples - 1));
        lowest = std::min ({ lowest, block.position, last });
        highest = std::max ({ highest, block.position, last });
    }
    return ReadSpan { static_cast<std::int64_t> (std::floor (lowest)) - tapsBefore - roundingMargin,
                      static_cast<std::int64_t> (std::floor (highest)) + tapsAfter + roundingMargin };
}

void GrainMixer::waitForLateReader() const noexcept
{
    while (!isIdle())
        std::this_thread::yield();
}

// A few ranges per thread, so that a worker that wakes late still takes a share, and no more
// than a job holds; each range a whole number of vectors. 0 when the block is too short to split.
int GrainMixer::rangeLengthFor (int numSamples, int threads) const noexcept
{
    constexpr int rangesPerThread = 2;
    constexpr int minimumRange = 64;
    if (threads < 2 || numSamples < 2 * minimumRange)
        return 0;

    const auto ranges = std::min (threads * rangesPerThread, RenderJob::maxItems);
    const auto wanted = (numSamples + ranges - 1) / ranges;
    const auto aligned = (wanted + mixAlignment - 1) / mixAlignment * mixAlignment;
    return std::max (minimumRange, aligned);
}
