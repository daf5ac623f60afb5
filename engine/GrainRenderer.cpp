#include "engine/GrainRenderer.h"

#include "engine/GrainKernel.h"

namespace
{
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
    __builtin_cpu_init();
    const auto baseline = __builtin_cpu_supports ("sse4.2") && __builtin_cpu_supports ("popcnt");
    if (path == GrainRenderer::CodePath::baseline)
        return baseline;
    return baseline && __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") &&
           __builtin_cpu_supports ("bmi2") && __builtin_cpu_supports ("avx512f") &&
           __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512bw") &&
           __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512cd");
}
#endif
} // namespace

std::atomic<GrainRenderer::Kernel> GrainRenderer::activeKernel { GrainRenderer::fastestKernel() };

bool GrainRenderer::isSupported (CodePath path) noexcept
{
#if NIMBRA_X86_CODE_PATHS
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
    activeKernel.store (kernel != nullptr ? kernel : fastestKernel(), std::memory_order_relaxed);
}
