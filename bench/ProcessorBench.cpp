// The whole processor's block at 48 kHz stereo: how many seconds of audio it renders per
// second of wall-clock time (the "xRT" counter), for both grain rendering paths.

#include "plugin/NimbraAudioProcessor.h"
#include "plugin/ParameterIds.h"

#include <benchmark/benchmark.h>

namespace
{
namespace id = ParameterIds;

constexpr double sampleRate = 48000.0;
constexpr int warmUpSeconds = 2;

struct GrainShape
{
    float lengthFactor;
    float delaySeconds;
};

constexpr GrainShape longGrains { 2.0f, 1.0f };
constexpr GrainShape shortGrains { 0.1f, 0.05f };

void set (NimbraAudioProcessor& processor, const char* parameterId, float value)
{
    auto* parameter = processor.parameters.getParameter (parameterId);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Arguments: block size, density, 1 for the parallel path, 1 for long grains.
void processorBlock (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    const auto density = static_cast<float> (state.range (1));
    const auto parallel = state.range (2) != 0;
    const auto shape = state.range (3) != 0 ? longGrains : shortGrains;

    NimbraAudioProcessor processor;
    // Offline, grains are drawn at the block start, so a faster-than-real-time loop keeps
    // every voice busy, as it would be in playback.
    processor.setNonRealtime (true);
    processor.prepareToPlay (sampleRate, blockSize);
    processor.multiThreading = parallel;
    set (processor, id::density, density);
    set (processor, id::length, shape.lengthFactor);
    set (processor, id::delay, shape.delaySeconds);
    set (processor, id::delayWarp, 0.5f);
    set (processor, id::pitchSpread, 0.5f);
    set (processor, id::stereoSpread, 0.5f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random { 11 };
    const auto refill = [&]
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
    };

    for (int i = 0; i < warmUpSeconds * static_cast<int> (sampleRate) / blockSize; ++i)
    {
        refill();
        processor.processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        refill();
        state.ResumeTiming();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto audioSeconds = static_cast<double> (state.iterations()) * blockSize / sampleRate;
    state.counters["xRT"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (processorBlock)
    ->ArgNames ({ "block", "density", "parallel", "long" })
    ->ArgsProduct ({ { 64, 512 }, { 12, 64, 128 }, { 0, 1 }, { 0, 1 } })
    ->UseRealTime()
    ->Unit (benchmark::kMicrosecond);
