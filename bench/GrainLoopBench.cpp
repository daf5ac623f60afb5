// The grain loop on its own: the 128 grains of a warmed-up processor rendered into one stereo
// block by the reference loop, by each code path of the optimised kernel and by the
// interpolation floor. The "time" counter is seconds per grain-sample-channel.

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
    GrainSnapshot()
        : fixture ({ 512, 128.0f, false, true })
        , output (numChannels, fixture.getBlockSize())
    {
        const auto& engine = fixture.getProcessor().getEngine();
        for (int i = 0; i < engine.getNumGrains(); ++i)
        {
            const auto& grain = engine.getGrain (i);
            if (grain.state.load() == Playing)
                blocks.push_back (grain.describeBlock (fixture.getBlockSize(), numChannels));
        }
        const auto& memory = engine.getMemory();
        view = { memory.getArrayOfReadPointers(), memory.getNumChannels(), memory.getNumSamples(),
                 engine.getBasePosition() };
    }

    void run (benchmark::State& state,
              const std::function<void (const GrainBlock&, const GrainRenderer::Output&)>& render)
    {
        const GrainRenderer::Output out { output.getArrayOfWritePointers(), numChannels };
        for (auto _ : state)
        {
            output.clear();
            for (const auto& block : blocks)
                render (block, out);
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

// Argument: kernel.
void grainLoop (benchmark::State& state)
{
    const auto choice = static_cast<int> (state.range (0));
    if (!KernelChoice::isAvailable (choice))
    {
        state.SkipWithError ("this processor lacks the instruction set");
        return;
    }
    GrainSnapshot grains;
    const auto kernel = KernelChoice::kernelFor (choice);
    grains.run (state, [&] (const GrainBlock& block, const GrainRenderer::Output& out)
                { kernel (block, grains.view, out, 0, block.numSamples); });
}

// Argument: kernel (baseline or avx512).
void interpolationFloor (benchmark::State& state)
{
    const auto choice = static_cast<int> (state.range (0));
    if (!KernelChoice::isAvailable (choice))
    {
        state.SkipWithError ("this processor lacks the instruction set");
        return;
    }
    GrainSnapshot grains;
    const auto kernel = InterpolationFloor::kernelFor (KernelChoice::codePathFor (choice));
    grains.run (state, [&] (const GrainBlock& block, const GrainRenderer::Output& out)
                { kernel (block, grains.view, out); });
}
} // namespace

BENCHMARK (grainLoop)
    ->ArgName ("kernel")
    ->Arg (KernelChoice::reference)
    ->Arg (KernelChoice::baseline)
    ->Arg (KernelChoice::avx512);
BENCHMARK (interpolationFloor)->ArgName ("kernel")->Arg (KernelChoice::baseline)->Arg (KernelChoice::avx512);
