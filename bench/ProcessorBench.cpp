// The whole processor's block at 48 kHz stereo: how many seconds of audio it renders per
// second of wall-clock time (the "xRT" counter), for both grain rendering paths and every
// grain kernel, and how long its slowest blocks take against the block period.

#include "bench/KernelChoice.h"
#include "bench/ProcessorFixture.h"
#include "tests/engine/ScopedKernel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int blocksForTail = 20000;
constexpr double percent = 100.0;

// Arguments: block size, density, 1 for the parallel path, grains (ProcessorFixture::Grains:
// 0 short, 1 the defaults, 2 long), kernel.
void processorBlock (benchmark::State& state)
{
    const auto choice = static_cast<int> (state.range (4));
    if (KernelChoice::skipUnlessAvailable (state, choice))
        return;
    const nimbra::test::ScopedKernel kernel (KernelChoice::kernelFor (choice));
    ProcessorFixture fixture ({ static_cast<int> (state.range (0)), static_cast<float> (state.range (1)),
                                state.range (2) != 0,
                                static_cast<ProcessorFixture::Grains> (state.range (3)) });

    // Only the block itself is timed, with the clock read around it: pausing the framework's
    // timer for the refill reads the process's CPU clock as well, which costs more than a
    // block of the fastest settings and disturbs the worker.
    double processing = 0.0;
    for (auto _ : state)
    {
        const auto seconds = fixture.timeNextBlock();
        state.SetIterationTime (seconds);
        processing += seconds;
    }

    const auto audioSeconds =
        static_cast<double> (state.iterations()) * fixture.getBlockSize() / ProcessorFixture::sampleRate;
    state.counters["xRT"] = audioSeconds / processing;
}

double percentile (std::vector<double> values, double fraction)
{
    const auto index = static_cast<size_t> (fraction * static_cast<double> (values.size() - 1));
    std::nth_element (values.begin(), values.begin() + static_cast<std::ptrdiff_t> (index), values.end());
    return values[index];
}

// Every block of a long run timed on its own, at the heaviest setting (the default grains at
// "Density" 128). Arguments: 1 for the parallel path, kernel.
// Counters: median, 99.9th percentile and slowest block, in percent of the block period.
void processorBlockTail (benchmark::State& state)
{
    const auto choice = static_cast<int> (state.range (1));
    if (KernelChoice::skipUnlessAvailable (state, choice))
        return;
    const nimbra::test::ScopedKernel kernel (KernelChoice::kernelFor (choice));
    ProcessorFixture fixture ({ 512, 128.0f, state.range (0) != 0, ProcessorFixture::Grains::defaultGrains });
    const auto period = fixture.getBlockSize() / ProcessorFixture::sampleRate;

    std::vector<double> times;
    times.reserve (blocksForTail);
    for (auto _ : state)
    {
        times.clear();
        for (int block = 0; block < blocksForTail; ++block)
            times.push_back (fixture.timeNextBlock());
    }

    state.counters["p50%"] = percentile (times, 0.5) / period * percent;
    state.counters["p99.9%"] = percentile (times, 0.999) / period * percent;
    state.counters["max%"] = *std::max_element (times.begin(), times.end()) / period * percent;
}
} // namespace

// The sweep, with the fastest kernel this processor runs.
BENCHMARK (processorBlock)
    ->ArgNames ({ "block", "density", "parallel", "grains", "kernel" })
    ->ArgsProduct ({ { 64, 512 }, { 12, 64, 128 }, { 0, 1 }, { 0, 1, 2 }, { KernelChoice::fastest() } })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

// Reference loop against both code paths, at the plug-in's heaviest setting.
BENCHMARK (processorBlock)
    ->Name ("kernels")
    ->ArgNames ({ "block", "density", "parallel", "grains", "kernel" })
    ->ArgsProduct ({ { 512 },
                     { 128 },
                     { 0, 1 },
                     { 0, 1, 2 },
                     { KernelChoice::reference, KernelChoice::baseline, KernelChoice::avx512 } })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (processorBlockTail)
    ->ArgNames ({ "parallel", "kernel" })
    ->ArgsProduct ({ { 0, 1 }, { KernelChoice::baseline, KernelChoice::avx512 } })
    ->Iterations (1)
    ->UseRealTime()
    ->Unit (benchmark::kMillisecond);
