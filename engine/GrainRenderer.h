#pragma once

#include "engine/DelayMemoryView.h"
#include "engine/GrainBlock.h"

#include <atomic>

// Adds grain blocks into the output with the widest vector code the processor supports,
// chosen once at start-up from its features, so one binary serves every x86-64 machine. All
// code paths give bit-identical output; the baseline path exists on every machine.
//
// Real-time: render() is one relaxed atomic load and an indirect call; the kernels allocate
// nothing and take no locks, and may run on several threads at once for disjoint ranges.
class GrainRenderer
{
public:
    enum class CodePath
    {
        baseline, // x86-64-v2 (SSE4.2), or plain C++ where per-function targets do not exist
        avx512    // x86-64-v4
    };

    struct Output
    {
        float* const* channels = nullptr;
        int numChannels = 0;
    };

    // Adds output samples [from, to) of the grain's block (clipped to its length) into output.
    using Kernel = void (*) (const GrainBlock&, const DelayMemoryView&, const Output&, int from,
                             int to) noexcept;

    static void render (const GrainBlock& grain, const DelayMemoryView& memory, const Output& output,
                        int from, int to) noexcept
    {
        activeKernel.load (std::memory_order_relaxed) (grain, memory, output, from, to);
    }

    // Asks the processor to start loading the memory lines that output samples [from, to) of the
    // grain's block will read, so that rendering one grain overlaps the loads of the next one
    // rather than meeting each line's miss in turn. Changes nothing but timing.
    static void prefetch (const GrainBlock& grain, const DelayMemoryView& memory, int numChannels, int from,
                          int to) noexcept;

    static bool isSupported (CodePath path) noexcept;
    static CodePath fastestSupported() noexcept;
    // The kernel of a supported path (the baseline's for an unsupported one).
    static Kernel kernelFor (CodePath path) noexcept;

    // Tests and benchmarks pin a path or install their own kernel; nullptr restores the
    // fastest. Not for use while an engine renders.
    static void setKernel (Kernel kernel) noexcept;
    static void setCodePath (CodePath path) noexcept { setKernel (kernelFor (path)); }
    static Kernel getKernel() noexcept { return activeKernel.load (std::memory_order_relaxed); }

private:
    static Kernel fastestKernel() noexcept;

    // Written by setKernel (tests, benchmarks) while nothing renders, read by render(): a
    // relaxed load suffices, the kernels share no state.
    static std::atomic<Kernel> activeKernel;
};
