/*
 * Builds a seeded processor, sets its grain parameters, then runs it on noise blocks for
 * warmUpSeconds so grains are already playing before anything is timed. Each timed block refills
 * the shared buffer with fresh noise outside the timed span, then processes that buffer in place,
 * so the output is read back from the same buffer.
 */
#include "bench/ProcessorFixture.h"

#include "parameters/ParameterIds.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
namespace id = ParameterIds;

constexpr int warmUpSeconds = 2;
// Every configuration draws the same grains, so kernels and paths are timed on the same work.
constexpr std::uint32_t grainSeed = 5;

struct GrainShape
{
    float lengthFactor;
    float delaySeconds;
};

constexpr GrainShape shortGrains { 0.1f, 0.05f };
constexpr GrainShape defaultGrains { 1.0f, 0.2f };
constexpr GrainShape longGrains { 2.0f, 1.0f };

// Any value outside the three named cases falls back to long grains.
GrainShape shapeOf (ProcessorFixture::Grains grains)
{
    switch (grains)
    {
        case ProcessorFixture::Grains::shortGrains:
            return shortGrains;
        case ProcessorFixture::Grains::defaultGrains:
            return defaultGrains;
        case ProcessorFixture::Grains::longGrains:
            break;
    }
    return longGrains;
}
} // namespace

ProcessorFixture::ProcessorFixture (const Settings& settings)
    : processor (std::make_unique<NimbraAudioProcessor>())
    , buffer (2, settings.blockSize)
{
    processor->seedGenerators (grainSeed);
    processor->prepareToPlay (sampleRate, settings.blockSize);
    // The parallel flag is a plain relaxed store; nothing else runs on the processor at this
    // point.
    processor->multiThreading.store (settings.parallel, std::memory_order_relaxed);

    const auto shape = shapeOf (settings.grains);
    set (id::density, settings.density);
    set (id::length, shape.lengthFactor);
    set (id::delay, shape.delaySeconds);
    set (id::delayWarp, 0.5f);
    set (id::pitchSpread, 0.5f);
    set (id::stereoSpread, 0.5f);

    // At 48 kHz and 512-sample blocks this is 96000 / 512 = 187 blocks after integer division.
    for (int i = 0; i < warmUpSeconds * static_cast<int> (sampleRate) / settings.blockSize; ++i)
    {
        refill();
        processBlock();
    }
}

void ProcessorFixture::set (const char* parameterId, float value)
{
    auto* parameter = processor->getValueTreeState().getParameter (parameterId);
    // setValueNotifyingHost takes a normalised value, so the value in the parameter's own units is
    // converted first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void ProcessorFixture::refill()
{
    // Noise is uniform in [-0.5, 0.5) and differs on every call because the generator keeps its
    // state.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
}

double ProcessorFixture::timeNextBlock()
{
    refill();
    // The refill happens before the clock is read, so only processBlock falls inside the timed
    // span.
    const auto start = std::chrono::steady_clock::now();
    processBlock();
    const auto end = std::chrono::steady_clock::now();
    // Reading the output after the second clock read keeps the work from being optimised away
    // without adding to the measured time.
    benchmark::DoNotOptimize (getOutput());
    return std::chrono::duration<double> (end - start).count();
}

void ProcessorFixture::processBlock()
{
    processor->processBlock (buffer, midi);
}
