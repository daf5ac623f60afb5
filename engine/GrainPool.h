#pragma once

#include "engine/DelayMemoryView.h"
#include "engine/DelayTime.h"
#include "engine/FadeTable.h"
#include "engine/Grain.h"
#include "engine/VoiceSet.h"

#include "parameters/ParameterIds.h"
#include "parameters/ParameterTable.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <random>
#include <type_traits>
#include <vector>

// The engine's grain voices, 129 of them. The audio thread requests, draws, moves and retires them; the
// draw of a requested voice needs no other thread, so there is no lock.
//
// A voice asks for its next grain as soon as its last one is over: a grain that plays its last
// sample at s is followed by the voice's next grain from sample s + 1, in the same block,
// drawn there with that block's values and the host's position at s + 1. Where a block ends is
// therefore of no account to the voices, in real time and offline alike.
//
// Every block walks only the busy voices (requested, playing or finished: every voice but the
// idle ones), which sit side by side in one array; the random generators, a few kilobytes each
// and read by draws alone, are kept apart from them. A silent block, whose grains only move on,
// then costs a few steps for each busy voice and nothing for the idle ones.
//
// Threads: rebuild runs in the engine's preparation, which never overlaps its processing;
// seedGenerators may be called from any thread and is applied by the audio thread before its
// next draw; every other call is the audio thread's. Memory is allocated at construction and by
// rebuild (the fade table) only.
class GrainPool
{
public:
    // One voice more than "Density" can ask for: the last one is never requested.
    static constexpr int grainCount = static_cast<int> (ParameterTable::maxOf (ParameterIds::density)) + 1;

    GrainPool();
    GrainPool (const GrainPool&) = delete;
    GrainPool& operator= (const GrainPool&) = delete;

    // One stretch of processing, as the voices see it: the block's grain settings and where the
    // host and the memory are.
    struct Piece
    {
        // The block's grain settings, delay window and hold; each draw adds its sync phase.
        GrainRequest request;
        // The block's delay time, and the host's position at the piece's first sample (none
        // from a host without a position): together they give the sync phase at every sample.
        DelayTime delay;
        std::optional<std::int64_t> hostSample;
        int numSamples = 0;
        int numChannels = 0;
        // The memory once this piece is recorded, and its clock then.
        DelayMemoryView memory;
        std::int64_t memoryClock = 0;
    };

    // Makes every voice an idle one for the new format; sounding grains stop at once.
    void rebuild (int sampleRateInt, int recordLength);

    // Voice i draws from the sequence seed + i from now on, and so does every voice a later
    // rebuild creates; without a seed each voice is seeded from the system's random source.
    void seedGenerators (std::uint32_t seed) noexcept;

    // Audio thread, at a block's start: each of the first density voices that is idle asks for a
    // grain. Playing voices play on whatever the density says.
    void requestVoices (int density) noexcept;

    // Audio thread: every busy voice goes through the piece. A voice below the piece's density
    // draws a grain where it is requested or its last slot ended; one at or above it falls idle
    // there. Calls play (voice index, block) for every stretch of sound, voice by voice in
    // ascending order and each voice's stretches in time order, so that every output sample
    // adds its grains in ascending voice order.
    template <typename Play>
    void playPiece (const Piece& piece, Play&& play) noexcept;
    // Audio thread: the voices go through the piece exactly as playPiece takes them, drawing
    // and moving on alike, but describe no sound: for a memory that holds nothing but zeros.
    void passPiece (const Piece& piece) noexcept { playPiece (piece, Unheard {}); }

    // Audio thread: the recording stopped (frozen) or started again; every playing grain ends
    // before it would leave what the memory, at memoryClock, now holds.
    void keepPlayingWithinRecording (bool frozen, std::int64_t memoryClock) noexcept;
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

    // What passPiece plays with: nothing, so no stretch is described.
    struct Unheard
    {
    };

    // The seed in the low half, and in the high half how many seeds were given (0: none yet).
    static constexpr int generationShift = 32;
    static std::uint32_t seedOf (std::uint64_t word) noexcept { return static_cast<std::uint32_t> (word); }
    static std::uint64_t generationOf (std::uint64_t word) noexcept { return word >> generationShift; }

    // Reseeds the voices if a seed arrived since they were last seeded.
    void applySeed() noexcept;
    // The draw of a grain that starts at the piece's sample at.
    void drawAt (Grain& grain, int index, const Piece& piece, int at) noexcept;
    // Calls apply (grain, index) for every busy voice in the wanted state.
    template <typename Apply>
    void forEachIn (GrainState wanted, Apply&& apply) noexcept;

    // The voices' shared fade, made again for each new rate.
    FadeTable fade;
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

template <typename Play>
void GrainPool::playPiece (const Piece& piece, Play&& play) noexcept
{
    applySeed();
    const auto voices = juce::jlimit (0, grainCount, piece.request.grains.density);
    const auto length = piece.numSamples;
    busy.forEach (
        [&] (int index)
        {
            auto& grain = grains[static_cast<size_t> (index)];
            for (int at = 0; at < length;)
            {
                if (grain.getState() != Playing)
                {
                    if (index >= voices)
                    {
                        grain.release();
                        busy.erase (index);
                        return;
                    }
                    drawAt (grain, index, piece, at);
                }

                const auto span = std::min (length - at, grain.samplesLeft());
                if constexpr (!std::is_same_v<std::remove_cvref_t<Play>, Unheard>)
                {
                    if (const auto sound = std::min (span, grain.soundLeft()); sound > 0)
                        play (index,
                              grain.describe (at, sound, piece.numChannels, piece.memory, piece.memoryClock));
                }
                grain.advance (span);
                at += span;
            }
        });
}
