/*
 * Builds the interpolation-only renderer that InterpolationFloor::kernelFor hands to the
 * benchmarks. Each grain's reads are first shifted by origin so that no tap leaves the memory. The
 * block is then rendered chunk by chunk: interpolateChunk computes integer indices and phases,
 * copies the taps per channel, runs the shared interpolator and adds the scaled result into the
 * output. The same body is compiled once per instruction set, and kernelFor picks among those
 * copies.
 */
#include "bench/InterpolationFloor.h"

#include "engine/GrainKernel.h"

namespace
{
// Moves the grain's reads, as a block, to where none of them wraps: the access pattern is
// what is measured, not which samples are read.
NIMBRA_ALWAYS_INLINE std::ptrdiff_t origin (const GrainBlock& grain, const DelayMemoryView& view) noexcept
{
    const auto first = static_cast<std::ptrdiff_t> (grain.positionAt (0));
    // Positions are linear in the sample index, so the first position and the one just past the
    // last bound every position in between.
    const auto last = static_cast<std::ptrdiff_t> (grain.positionAt (grain.numSamples));
    const auto lowest = std::min (first, last) - 1;
    const auto highest = std::max (first, last) + 2;
    // The clamp bounds keep every tap, from an index up to three samples past it, inside [0,
    // view.length - 1]; the padding of 1 below and 2 above plus the final -1 make that room. The
    // bounds only stay ordered while the grain's span plus that padding fits in view.length.
    return std::clamp (static_cast<std::ptrdiff_t> (grain.memoryBase), -lowest, view.length - 1 - highest) -
           1;
}

// Positions, phases and taps are staged per chunk, the fastest way found to feed the
// arithmetic; what the grain kernel adds on top (exact positions, windows, wrap tests) is
// what the comparison measures.
NIMBRA_ALWAYS_INLINE void interpolateChunk (const float* const* reads, float* const* outputs,
                                            const double* gains, double firstPosition, double rate,
                                            int count) noexcept
{
    constexpr int size = GrainKernel::chunkSize;
    constexpr int lanes = GrainKernel::maxLanes;
    constexpr int taps = GrainKernel::taps;
    // The staging arrays hold one chunk, so count must not exceed GrainKernel::chunkSize.
    alignas (64) int indices[size];
    alignas (64) double phases[size];
    alignas (64) float values[lanes][size][taps];

    for (int i = 0; i < count; ++i)
    {
        // Each position is recomputed from the chunk's first position rather than accumulated, so
        // rounding error does not grow across the chunk.
        const auto p = firstPosition + static_cast<double> (i) * rate;
        indices[i] = static_cast<int> (p);
        // The phase is the fractional part measured from GrainKernel::centre, the form
        // GrainKernel::interpolate takes.
        phases[i] = p - static_cast<double> (indices[i]) - GrainKernel::centre;
    }
    for (int i = 0; i < count; ++i)
        for (int lane = 0; lane < lanes; ++lane)
            std::memcpy (values[lane][i], reads[lane] + indices[i], sizeof (values[lane][i]));
    for (int lane = 0; lane < lanes; ++lane)
        for (int i = 0; i < count; ++i)
        {
            const auto* t = values[lane][i];
            const auto v =
                GrainKernel::interpolate (static_cast<double> (t[0]), static_cast<double> (t[1]),
                                          static_cast<double> (t[2]), static_cast<double> (t[3]), phases[i]);
            // The sum is formed in double and rounded to float once per sample.
            outputs[lane][i] = static_cast<float> (v * gains[lane] + static_cast<double> (outputs[lane][i]));
        }
}

NIMBRA_ALWAYS_INLINE void interpolateOnly (const GrainBlock& grain, const DelayMemoryView& view,
                                           const GrainRenderer::Output& output) noexcept
{
    const auto shift = origin (grain, view);
    // With mono memory both lanes read channel 0; the output pointers below do the same for mono
    // output.
    const float* reads[] = { view.channels[0] + shift,
                             view.channels[std::min (1, view.numChannels - 1)] + shift };
    const double gains[] = { static_cast<double> (grain.gains[0]), static_cast<double> (grain.gains[1]) };

    for (int first = 0; first < grain.numSamples; first += GrainKernel::chunkSize)
    {
        float* outputs[] = { output.channels[0] + first,
                             output.channels[std::min (1, output.numChannels - 1)] + first };
        // The last chunk may be partial: if chunkSize were 128, a 300-sample grain would render
        // chunks of 128, 128 and 44.
        interpolateChunk (reads, outputs, gains, grain.positionAt (first), grain.rate,
                          std::min (GrainKernel::chunkSize, grain.numSamples - first));
    }
}

#if NIMBRA_X86_CODE_PATHS
NIMBRA_TARGET_BASELINE void floorBaseline (const GrainBlock& grain, const DelayMemoryView& view,
                                           const GrainRenderer::Output& output) noexcept
{
    interpolateOnly (grain, view, output);
}

NIMBRA_TARGET_AVX512 void floorAvx512 (const GrainBlock& grain, const DelayMemoryView& view,
                                       const GrainRenderer::Output& output) noexcept
{
    interpolateOnly (grain, view, output);
}
#else
void floorPortable (const GrainBlock& grain, const DelayMemoryView& view,
                    const GrainRenderer::Output& output) noexcept
{
    interpolateOnly (grain, view, output);
}
#endif
} // namespace

InterpolationFloor::Kernel InterpolationFloor::kernelFor (GrainRenderer::CodePath path) noexcept
{
#if NIMBRA_X86_CODE_PATHS
    // The AVX-512 copy is returned only when asked for and supported; any other request, including
    // AVX-512 on a processor without it, gets the baseline copy.
    if (path == GrainRenderer::CodePath::avx512 && GrainRenderer::isSupported (path))
        return &floorAvx512;
    return &floorBaseline;
#else
    // Portable builds have one copy, so the path is irrelevant.
    juce::ignoreUnused (path);
    return &floorPortable;
#endif
}
