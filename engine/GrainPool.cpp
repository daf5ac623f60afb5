#include "engine/GrainPool.h"

void GrainPool::rebuild (int sampleRateInt, int maxBlockSize, int recordLength)
{
    const juce::ScopedLock scoped (lock);
    grains.clear();
    for (int i = 0; i < grainCount; ++i)
    {
        const auto voiceSeed =
            seed.has_value() ? *seed + static_cast<std::uint32_t> (i) : std::random_device {}();
        grains.push_back (std::make_unique<Grain> (static_cast<double> (sampleRateInt),
                                                   static_cast<juce::uint32> (maxBlockSize),
                                                   static_cast<juce::uint64> (recordLength), voiceSeed));
    }
}

void GrainPool::seedGenerators (std::uint32_t value)
{
    const juce::ScopedLock scoped (lock);
    seed = value;
    for (size_t i = 0; i < grains.size(); ++i)
        grains[i]->seed (value + static_cast<std::uint32_t> (i));
}

void GrainPool::drawRequested()
{
    const juce::ScopedLock scoped (lock);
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
