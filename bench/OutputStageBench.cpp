// The grains' output stage (filters, compressor, limiter) over one stereo block: with both
// cutoffs at rest, and with both gliding all the time, which computes a coefficient set for each
// filter every WetOutputStage::glideStepSamples samples (64 of each in a 2048-sample block).

#include "engine/WetOutputStage.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;

// Arguments: block size, 1 for gliding cutoffs.
void outputStage (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto blockSize = static_cast<int> (state.range (0));
    const auto gliding = state.range (1) != 0;
    WetOutputStage stage;
    stage.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), numChannels },
                   static_cast<int> (sampleRate));

    juce::AudioBuffer<float> noise (numChannels, blockSize);
    juce::Random random { 1 };
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (c, i, 0.2f * (random.nextFloat() - 0.5f));
    juce::AudioBuffer<float> block (numChannels, blockSize);

    // Turning the targets around every block keeps both glides moving.
    auto high = false;
    for (auto _ : state)
    {
        if (gliding)
        {
            high = !high;
            stage.setTargets (high ? 12000.0f : 200.0f, high ? 20.0f : 3000.0f);
        }
        block.makeCopyOf (noise, true);
        stage.process (juce::dsp::AudioBlock<float> (block));
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

BENCHMARK (outputStage)
    ->ArgNames ({ "block", "gliding" })
    ->ArgsProduct ({ { 2048 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);
