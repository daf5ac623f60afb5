#pragma once

#include "engine/GrainRenderer.h"

// The grain sample loop written plainly, one sample and one channel at a time, with a modulo per
// read and both window evaluations per sample: the definition the optimised renderer must
// reproduce bit for bit. Slow on purpose; tests and benchmarks only.
// It repeats the interpolator's coefficients instead of sharing the kernel's, so that a wrong
// digit in either shows up as a difference.
class ReferenceGrainRenderer
{
public:
    // Has the signature of GrainRenderer::Kernel, so it can be installed in its place.
    static void render (const GrainBlock& grain, const DelayMemoryView& memory,
                        const GrainRenderer::Output& output, int from, int to) noexcept;

private:
    static void renderChannel (const GrainBlock& grain, const float* memory, const DelayMemoryView& view,
                               float* output, float gain, int from, int to) noexcept;
    static double window (double x, double fadeLength) noexcept;
};
