#include "engine/GrainPool.h"

GrainPool::GrainPool()
    : grains (grainCount)
    , generators (grainCount)
{
}

void GrainPool::rebuild (int sampleRateInt, int maxBlockSize, int recordLength)
{
    const auto word = seedWord.load (std::memory_order_relaxed);
    const auto seeded = generationOf (word) != 0;
    for (size_t i = 0; i < grains.size(); ++i)
    {
        grains[i].prepare (static_cast<double> (sampleRateInt), static_cast<juce::uint32> (maxBlockSize),
                           static_cast<juce::uint64> (recordLength));
        generators[i].seed (seeded ? seedOf (word) + static_cast<std::uint32_t> (i)
                                   : std::random_device {}());
    }
    busy.clear();
    built = true;
    appliedGeneration = generationOf (word);
}

void GrainPool::seedGenerators (std::uint32_t value) noexcept
{
    auto word = seedWord.load (std::memory_order_relaxed);
    while (!seedWord.compare_exchange_weak (word, ((generationOf (word) + 1) << generationShift) | value,
                                            std::memory_order_relaxed))
    {
    }
}

void GrainPool::applySeed() noexcept
{
    const auto word = seedWord.load (std::memory_order_relaxed);
    if (generationOf (word) == appliedGeneration)
        return;

    appliedGeneration = generationOf (word);
    for (size_t i = 0; i < generators.size(); ++i)
        generators[i].seed (seedOf (word) + static_cast<std::uint32_t> (i));
}

template <typename Apply>
void GrainPool::forEachIn (GrainState wanted, Apply&& apply) noexcept
{
    busy.forEach (
        [this, wanted, &apply] (int index)
        {
            auto& grain = grains[static_cast<size_t> (index)];
            if (grain.getState() == wanted)
                apply (grain, index);
        });
}

void GrainPool::drawRequested() noexcept
{
    applySeed();
    forEachIn (Requested,
               [this] (Grain& grain, int index) { grain.draw (generators[static_cast<size_t> (index)]); });
}

void GrainPool::requestVoices (const GrainRequest& request) noexcept
{
    const auto voices = juce::jlimit (0, grainCount, request.grains.density);
    forEachIn (Finished,
               [this, voices, &request] (Grain& grain, int index)
               {
                   if (index < voices)
                   {
                       grain.request (request);
                   }
                   else
                   {
                       grain.release();
                       busy.erase (index);
                   }
               });

    VoiceSet::firstOf (voices).without (busy).forEach (
        [this, &request] (int index)
        {
            grains[static_cast<size_t> (index)].request (request);
            busy.insert (index);
        });
}

void GrainPool::shiftPlaying (int numSamples) noexcept
{
    forEachIn (Playing, [numSamples] (Grain& grain, int) { grain.shift (numSamples); });
}

void GrainPool::keepPlayingWithinRecording (bool frozen) noexcept
{
    forEachIn (Playing, [frozen] (Grain& grain, int) { grain.keepWithinRecording (frozen); });
}

void GrainPool::skipBlock (int numSamples) noexcept
{
    forEachIn (Playing, [numSamples] (Grain& grain, int) { grain.skipBlock (numSamples); });
}

void GrainPool::fadeOutPlaying() noexcept
{
    forEachIn (Playing, [] (Grain& grain, int) { grain.fadeOut(); });
}
