#pragma once

#include "engine/GrainRenderer.h"
#include "tests/engine/ReferenceGrainRenderer.h"

#include <benchmark/benchmark.h>

// The grain kernels a benchmark argument selects: the plain reference loop, or one code path.
namespace KernelChoice
{
enum : int
{
    reference = 0,
    baseline = 1,
    avx512 = 2
};

inline GrainRenderer::CodePath codePathFor (int choice) noexcept
{
    return choice == avx512 ? GrainRenderer::CodePath::avx512 : GrainRenderer::CodePath::baseline;
}

inline bool isAvailable (int choice) noexcept
{
    return choice == reference || GrainRenderer::isSupported (codePathFor (choice));
}

// Marks the benchmark skipped on a processor without the choice's instruction set.
inline bool skipUnlessAvailable (benchmark::State& state, int choice)
{
    if (isAvailable (choice))
        return false;
    state.SkipWithError ("this processor lacks the instruction set");
    return true;
}

inline GrainRenderer::Kernel kernelFor (int choice) noexcept
{
    return choice == reference ? &ReferenceGrainRenderer::render
                               : GrainRenderer::kernelFor (codePathFor (choice));
}

inline int fastest() noexcept
{
    return GrainRenderer::fastestSupported() == GrainRenderer::CodePath::avx512 ? avx512 : baseline;
}
} // namespace KernelChoice
