// The grain loop on its own: the 128 grains of a warmed-up processor rendered into one stereo
// block by the reference loop, by each code path of the optimised kernel and by the
// interpolation floor. The "time" counter is seconds per grain-sample-channel. Long grains lie
// mostly outside their fades; default ones spend about half their samples in one.

#include "bench/InterpolationFloor.h"
#include "bench/KernelChoice.h"
#include "bench/ProcessorFixture.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace
{
constexpr int numChannels = 2;

// The playing grains' next block, described once and rendered again on every iteration.
class GrainSnapshot
{
public:
    explicit GrainSnapshot (ProcessorFixture::Grains shape = ProcessorFixture::Grains::longGrains)
        : fixture ({ 512, 128.0f, false, shape })
        , output (numChannels, fixture.getBlockSize())
    {
        const auto& engine = fixture.getProcessor().getChain().getEngine();
        const auto& pool = engine.getPool();
        view = engine.getMemory().view();
        for (int i = 0; i < pool.size(); ++i)
            if (const auto& grain = pool[i]; grain.getState() == Playing && grain.soundLeft() > 0)
                blocks.push_back (grain.describe (0, std::min (fixture.getBlockSize(), grain.soundLeft()),
                                                  numChannels, view, engine.getMemory().getClock()));
    }

    // Renders every grain's block split into the given number of time ranges, one after the
    // other, as the parallel path does across threads.
    void run (benchmark::State& state, int ranges,
              const std::function<void (const GrainBlock&, const GrainRenderer::Output&, int, int)>& render)
    {
        const auto rangeLength = output.getNumSamples() / ranges;
        const GrainRenderer::Output out { output.getArrayOfWritePointers(), numChannels };
        for (auto _ : state)
        {
            output.clear();
            for (int range = 0; range < ranges; ++range)
                for (const auto& block : blocks)
                    render (block, out, range * rangeLength, (range + 1) * rangeLength);
            benchmark::DoNotOptimize (output.getReadPointer (0));
        }

        double samples = 0.0;
        for (const auto& block : blocks)
            samples += block.numSamples * numChannels;
        state.counters["grains"] = static_cast<double> (blocks.size());
        state.counters["time"] =
            benchmark::Counter (samples * static_cast<double> (state.iterations()),
                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    DelayMemoryView view;

private:
    ProcessorFixture fixture;
    juce::AudioBuffer<float> output;
    std::vector<GrainBlock> blocks;
};

// Arguments: kernel, number of time ranges the block is rendered in, grains (0: long, 1: the
// default length).
void grainLoop (benchmark::State& state)
{
    const auto choice = static_cast<int> (state.range (0));
    if (KernelChoice::skipUnlessAvailable (state, choice))
        return;
    GrainSnapshot grains (state.range (2) == 0 ? ProcessorFixture::Grains::longGrains
                                               : ProcessorFixture::Grains::defaultGrains);
    const auto kernel = KernelChoice::kernelFor (choice);
    grains.run (state, static_cast<int> (state.range (1)),
                [&] (const GrainBlock& block, const GrainRenderer::Output& out, int from, int to)
                { kernel (block, grains.view, out, from, to); });
}

// Argument: kernel (baseline or avx512).
void interpolationFloor (benchmark::State& state)
{
    const auto choice = static_cast<int> (state.range (0));
    if (KernelChoice::skipUnlessAvailable (state, choice))
        return;
    GrainSnapshot grains;
    const auto kernel = InterpolationFloor::kernelFor (KernelChoice::codePathFor (choice));
    grains.run (state, 1,
                [&] (const GrainBlock& block, const GrainRenderer::Output& out, int, int)
                { kernel (block, grains.view, out); });
}
} // namespace

BENCHMARK (grainLoop)
    ->ArgNames ({ "kernel", "ranges", "grains" })
    ->ArgsProduct ({ { KernelChoice::reference, KernelChoice::baseline, KernelChoice::avx512 },
                     { 1 },
                     { 0, 1 } })
    ->Args ({ KernelChoice::avx512, 4, 0 });
BENCHMARK (interpolationFloor)->ArgName ("kernel")->Arg (KernelChoice::baseline)->Arg (KernelChoice::avx512);
