#include "engine/GrainPool.h"

#include <random>

void GrainPool::rebuild (int sampleRateInt, int maxBlockSize, int recordLength)
{
    const auto word = seedWord.load (std::memory_order_relaxed);
    const auto seeded = generationOf (word) != 0;
    grains.clear();
    for (int i = 0; i < grainCount; ++i)
    {
        const auto voiceSeed =
            seeded ? seedOf (word) + static_cast<std::uint32_t> (i) : std::random_device {}();
        grains.push_back (std::make_unique<Grain> (static_cast<double> (sampleRateInt),
                                                   static_cast<juce::uint32> (maxBlockSize),
                                                   static_cast<juce::uint64> (recordLength), voiceSeed));
    }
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
    for (size_t i = 0; i < grains.size(); ++i)
        grains[i]->seed (seedOf (word) + static_cast<std::uint32_t> (i));
}

void GrainPool::drawRequested() noexcept
{
    applySeed();
    for (auto& grain : grains)
        if (grain->getState() == Requested)
            grain->draw();
}

void GrainPool::requestVoices (const GrainRequest& request) noexcept
{
    const auto voices = juce::jlimit (0, grainCount, request.grains.density);
    for (int i = 0; i < voices; ++i)
    {
        auto& grain = (*this)[i];
        const auto state = grain.getState();
        if (state == Idle || state == Finished)
            grain.request (request);
    }
    for (int i = voices; i < grainCount; ++i)
    {
        auto& grain = (*this)[i];
        if (grain.getState() == Finished)
            grain.release();
    }
}

void GrainPool::shiftPlaying (int numSamples) noexcept
{
    for (auto& grain : grains)
        if (grain->getState() == Playing)
            grain->shift (numSamples);
}

void GrainPool::skipBlock (int numSamples) noexcept
{
    for (auto& grain : grains)
        if (grain->getState() == Playing)
            grain->skipBlock (numSamples);
}

void GrainPool::fadeOutPlaying() noexcept
{
    for (auto& grain : grains)
        if (grain->getState() == Playing)
            grain->fadeOut();
}
