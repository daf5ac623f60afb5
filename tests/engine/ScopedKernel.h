#pragma once

#include "engine/GrainRenderer.h"

namespace nimbra::test
{
// Installs a grain kernel for the lifetime of a test and restores the fastest one afterwards.
class ScopedKernel
{
public:
    explicit ScopedKernel (GrainRenderer::Kernel kernel) { GrainRenderer::setKernel (kernel); }
    ~ScopedKernel() { GrainRenderer::setKernel (nullptr); }

    ScopedKernel (const ScopedKernel&) = delete;
    ScopedKernel& operator= (const ScopedKernel&) = delete;
};
} // namespace nimbra::test
