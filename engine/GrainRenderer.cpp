/*
 * Chooses and runs the kernel that renders one grain into the output. The same
 * GrainKernel::renderRange is built once as a portable function and, where x86 code paths are
 * compiled, twice more as target-specific copies for baseline and AVX-512. kernelFor picks one of
 * these from runtime CPU checks. activeKernel holds the chosen pointer and starts at the fastest
 * supported kernel. prefetch issues cache-line hints for the delay memory a grain will read within
 * a range, and setKernel swaps the active kernel.
 */
#include "engine/GrainRenderer.h"

#include "engine/GrainKernel.h"

#include <cmath>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

namespace
{
constexpr int cacheLineBytes = 64;
// 64 bytes of 4-byte floats give 16 floats per line.
constexpr int floatsPerLine = cacheLineBytes / static_cast<int> (sizeof (float));

// A hint to load the line holding address; a compiler without one simply skips it.
inline void prefetchLine (const float* address) noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch (address);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
    _mm_prefetch (reinterpret_cast<const char*> (address), _MM_HINT_T0);
#else
    juce::ignoreUnused (address);
#endif
}

void renderPortable (const GrainBlock& grain, const DelayMemoryView& memory,
                     const GrainRenderer::Output& output, int from, int to) noexcept
{
    GrainKernel::renderRange (grain, memory, output, from, to);
}

#if NIMBRA_X86_CODE_PATHS
NIMBRA_TARGET_BASELINE void renderBaseline (const GrainBlock& grain, const DelayMemoryView& memory,
                                            const GrainRenderer::Output& output, int from, int to) noexcept
{
    GrainKernel::renderRange (grain, memory, output, from, to);
}

NIMBRA_TARGET_AVX512 void renderAvx512 (const GrainBlock& grain, const DelayMemoryView& memory,
                                        const GrainRenderer::Output& output, int from, int to) noexcept
{
    GrainKernel::renderRange (grain, memory, output, from, to);
}

bool cpuSupports (GrainRenderer::CodePath path) noexcept
{
    // Fills in the CPU feature data that the following __builtin_cpu_supports queries read.
    __builtin_cpu_init();
    const auto baseline = __builtin_cpu_supports ("sse4.2") && __builtin_cpu_supports ("popcnt");
    if (path == GrainRenderer::CodePath::baseline)
        return baseline;
    // The AVX-512 path needs the baseline features plus every one listed here; any single one
    // missing gives false.
    return baseline && __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") &&
           __builtin_cpu_supports ("bmi2") && __builtin_cpu_supports ("avx512f") &&
           __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512bw") &&
           __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512cd");
}
#endif
} // namespace

std::atomic<GrainRenderer::Kernel> GrainRenderer::activeKernel { GrainRenderer::fastestKernel() };

void GrainRenderer::prefetch (const GrainBlock& grain, const DelayMemoryView& memory, int numChannels,
                              int from, int to) noexcept
{
    // Narrows from and to to where the grain sounds; an empty result leaves nothing to read.
    grain.clipToStretch (from, to);
    if (from >= to)
        return;

    // The interpolator reads one position before each sample's and two after it.
    const auto first = grain.positionAt (from);
    const auto last = grain.positionAt (to - 1);
    // Taking min and max makes the result independent of which end is lower. Positions 10.3 and
    // 14.7 give a lowest of 9 and a highest of 17.
    const auto lowest = static_cast<std::int64_t> (std::floor (std::min (first, last))) - 1;
    const auto highest = static_cast<std::int64_t> (std::ceil (std::max (first, last))) + 2;
    auto view = memory;
    // Indexing goes from the grain's own memory base.
    view.base = grain.memoryBase;
    for (int channel = 0; channel < std::min (numChannels, view.numChannels); ++channel)
        for (auto position = lowest; position < highest + floatsPerLine; position += floatsPerLine)
            prefetchLine (view.channels[channel] + view.indexOf (std::min (position, highest)));
}

bool GrainRenderer::isSupported (CodePath path) noexcept
{
#if NIMBRA_X86_CODE_PATHS
    // Baseline is always reported as supported; builds without the x86 paths support nothing else.
    return path == CodePath::baseline || cpuSupports (path);
#else
    return path == CodePath::baseline;
#endif
}

GrainRenderer::CodePath GrainRenderer::fastestSupported() noexcept
{
    return isSupported (CodePath::avx512) ? CodePath::avx512 : CodePath::baseline;
}

GrainRenderer::Kernel GrainRenderer::kernelFor (CodePath path) noexcept
{
#if NIMBRA_X86_CODE_PATHS
    // A processor older than x86-64-v2 still gets the plain build of the same kernel.
    if (!cpuSupports (CodePath::baseline))
        return &renderPortable;
    // An AVX-512 request on a processor without it falls back to the baseline kernel.
    if (path == CodePath::avx512 && cpuSupports (CodePath::avx512))
        return &renderAvx512;
    return &renderBaseline;
#else
    juce::ignoreUnused (path);
    return &renderPortable;
#endif
}

GrainRenderer::Kernel GrainRenderer::fastestKernel() noexcept
{
    return kernelFor (fastestSupported());
}

void GrainRenderer::setKernel (Kernel kernel) noexcept
{
    // A null kernel restores the fastest one. The relaxed store publishes only the pointer itself.
    activeKernel.store (kernel != nullptr ? kernel : fastestKernel(), std::memory_order_relaxed);
}
