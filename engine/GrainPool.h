#pragma once

#include "engine/Grain.h"
#include "engine/VoiceSet.h"

#include "parameters/ParameterIds.h"
#include "parameters/ParameterTable.h"

#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

// The engine's grain voices, 129 of them. The audio thread requests, draws, moves and retires them; the
// draw of a requested voice needs no other thread, so there is no lock.
//
// Every block walks only the busy voices (requested, playing or finished: every voice but the
// idle ones), which sit side by side in one array; the random generators, a few kilobytes each
// and read by draws alone, are kept apart from them. A silent block, whose grains only move on,
// then costs a few steps for each busy voice and nothing for the idle ones.
//
// Threads: rebuild runs in the engine's preparation, which never overlaps its processing;
// seedGenerators may be called from any thread and is applied by the audio thread before its
// next draw; every other call is the audio thread's. Memory is allocated at construction only.
class GrainPool
{
public:
    // One voice more than "Density" can ask for: the last one is never requested.
    static constexpr int grainCount = static_cast<int> (ParameterTable::maxOf (ParameterIds::density)) + 1;

    GrainPool();
    GrainPool (const GrainPool&) = delete;
    GrainPool& operator= (const GrainPool&) = delete;

    // Makes every voice an idle one for the new format; sounding grains stop at once.
    void rebuild (int sampleRateInt, int maxBlockSize, int recordLength);

    // Voice i draws from the sequence seed + i from now on, and so does every voice a later
    // rebuild creates; without a seed each voice is seeded from the system's random source.
    void seedGenerators (std::uint32_t seed) noexcept;

    // Audio thread: draws every requested voice, which then plays from the next block it renders.
    void drawRequested() noexcept;

    // Audio thread: each of the first density voices that is idle or finished asks for a grain
    // drawn with this request; finished voices above the density fall idle. Playing voices play
    // on whatever the density says.
    void requestVoices (const GrainRequest& request) noexcept;
    // Audio thread: the delay memory moved by numSamples under every playing grain.
    void shiftPlaying (int numSamples) noexcept;
    // Audio thread: the recording stopped (frozen) or started again; every playing grain ends
    // before it would leave what the memory now holds.
    void keepPlayingWithinRecording (bool frozen) noexcept;
    // Audio thread: every playing grain moves past a block it was not rendered in.
    void skipBlock (int numSamples) noexcept;
    // Audio thread: the clear action; every playing grain ends with one fade-out.
    void fadeOutPlaying() noexcept;

    // Calls apply (index, grain) for every playing voice, in ascending index order.
    template <typename Apply>
    void forEachPlaying (Apply&& apply) const noexcept
    {
        busy.forEach (
            [this, &apply] (int index)
            {
                const auto& grain = grains[static_cast<size_t> (index)];
                if (grain.getState() == Playing)
                    apply (index, grain);
            });
    }

    // True until the first rebuild.
    bool isEmpty() const noexcept { return !built; }
    int size() const noexcept { return built ? grainCount : 0; }
    Grain& operator[] (int index) noexcept { return grains[static_cast<size_t> (index)]; }
    const Grain& operator[] (int index) const noexcept { return grains[static_cast<size_t> (index)]; }

private:
    static_assert (grainCount <= VoiceSet::capacity);

    // The seed in the low half, and in the high half how many seeds were given (0: none yet).
    static constexpr int generationShift = 32;
    static std::uint32_t seedOf (std::uint64_t word) noexcept { return static_cast<std::uint32_t> (word); }
    static std::uint64_t generationOf (std::uint64_t word) noexcept { return word >> generationShift; }

    // Reseeds the voices if a seed arrived since they were last seeded.
    void applySeed() noexcept;
    // Calls apply (grain, index) for every busy voice in the wanted state.
    template <typename Apply>
    void forEachIn (GrainState wanted, Apply&& apply) noexcept;

    std::vector<Grain> grains;
    std::vector<std::mt19937> generators;
    // The voices that are not idle. Only the pool moves a voice into or out of Idle, so nothing
    // that finishes a grain (a render, a skipped block) changes this set.
    VoiceSet busy;
    bool built = false;
    // Written by seedGenerators on any thread, read by the audio thread's draw and by rebuild.
    // Relaxed: the word carries the seed itself and publishes nothing else.
    std::atomic<std::uint64_t> seedWord { 0 };
    // The generation of seedWord the voices carry; the audio thread's alone.
    std::uint64_t appliedGeneration = 0;
};
