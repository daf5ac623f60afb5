#include "engine/GrainPool.h"

GrainPool::GrainPool()
    : grains (grainCount)
    , generators (grainCount)
{
}

void GrainPool::rebuild (int sampleRateInt, int recordLength)
{
    const auto word = seedWord.load (std::memory_order_relaxed);
    const auto seeded = generationOf (word) != 0;
    fade.prepare (static_cast<double> (sampleRateInt));
    // One source for all the voices: opening the system's source costs far more than drawing
    // from it.
    std::random_device system;
    for (size_t i = 0; i < grains.size(); ++i)
    {
        grains[i].prepare (fade, static_cast<juce::uint64> (recordLength));
        generators[i].seed (seeded ? seedOf (word) + static_cast<std::uint32_t> (i) : system());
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

// The grain's frame has the sample before its first as the newest, so a grain drawn d samples
// back plays with a delay of exactly d: the piece's last sample is numSamples - at samples
// later. A held memory does not move at all.
void GrainPool::drawAt (Grain& grain, int index, const Piece& piece, int at) noexcept
{
    auto request = piece.request;
    if (piece.hostSample.has_value())
        request.syncPhase = piece.delay.phaseAt (*piece.hostSample + at);
    const auto frameClock =
        piece.request.frozen ? piece.memoryClock : piece.memoryClock - (piece.numSamples - at);
    grain.draw (request, generators[static_cast<size_t> (index)], frameClock);
}

void GrainPool::requestVoices (int density) noexcept
{
    const auto voices = juce::jlimit (0, grainCount, density);
    VoiceSet::firstOf (voices).without (busy).forEach (
        [this] (int index)
        {
            grains[static_cast<size_t> (index)].request();
            busy.insert (index);
        });
}

void GrainPool::keepPlayingWithinRecording (bool frozen, std::int64_t memoryClock) noexcept
{
    forEachIn (Playing, [frozen, memoryClock] (Grain& grain, int)
               { grain.keepWithinRecording (frozen, memoryClock); });
}

void GrainPool::fadeOutPlaying() noexcept
{
    forEachIn (Playing, [] (Grain& grain, int) { grain.fadeOut(); });
}
