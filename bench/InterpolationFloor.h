#pragma once

#include "engine/GrainRenderer.h"

// The least any exact grain renderer must do: per output sample and channel, four reads of
// the delay memory, the interpolator and the rounded accumulation, with no window, no wrap
// test and no proof about positions. Its speed is the floor the grain kernels are measured
// against, built for the same instruction sets. Benchmarks only; its output is not exact.
class InterpolationFloor
{
public:
    using Kernel = void (*) (const GrainBlock&, const DelayMemoryView&,
                             const GrainRenderer::Output&) noexcept;

    static Kernel kernelFor (GrainRenderer::CodePath path) noexcept;
};
