#pragma once

#include "engine/Grain.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

// The engine's 129 grain voices, and the lock that keeps their draw apart from a rebuild and a
// reseeding. The grain thread (or, offline, the audio thread) draws what is requested; the audio
// thread requests, moves and retires voices through their state words alone.
//
// Threads: rebuild runs in the engine's preparation, which never overlaps its processing; draw
// and seedGenerators take the lock; every other call is the audio thread's and takes no lock.
class GrainPool
{
public:
    static constexpr int grainCount = 129;

    GrainPool() = default;
    GrainPool (const GrainPool&) = delete;
    GrainPool& operator= (const GrainPool&) = delete;

    // Replaces every voice with an idle one for the new format; sounding grains stop at once.
    void rebuild (int sampleRateInt, int maxBlockSize, int recordLength);

    // Voice i draws from the sequence seed + i from now on, and so does every voice a later
    // rebuild creates; without a seed each voice is seeded from the system's random source.
    void seedGenerators (std::uint32_t seed);

    // Draws every requested voice (the grain thread's pass, or the audio thread's offline).
    void drawRequested();

    // Audio thread: each of the first density voices that is idle or finished asks for a grain
    // drawn with this request; finished voices above the density fall idle. Playing voices play
    // on whatever the density says.
    void requestVoices (const GrainRequest& request) noexcept;
    // Audio thread: the delay memory moved by numSamples under every playing grain.
    void shiftPlaying (int numSamples) noexcept;
    // Audio thread: every playing grain moves past a block it was not rendered in.
    void skipBlock (int numSamples) noexcept;
    // Audio thread: the clear action; every playing grain ends with one fade-out.
    void fadeOutPlaying() noexcept;

    bool isEmpty() const noexcept { return grains.empty(); }
    int size() const noexcept { return static_cast<int> (grains.size()); }
    Grain& operator[] (int index) noexcept { return *grains[static_cast<size_t> (index)]; }
    const Grain& operator[] (int index) const noexcept { return *grains[static_cast<size_t> (index)]; }

private:
    std::vector<std::unique_ptr<Grain>> grains;
    std::optional<std::uint32_t> seed;
    juce::CriticalSection lock;
};
