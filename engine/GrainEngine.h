#pragma once

#include "engine/ChannelOutputStage.h"
#include "engine/Grain.h"
#include "engine/GrainGenThread.h"
#include "engine/GrainRenderer.h"
#include "engine/LiveParameter.h"
#include "engine/RenderWorkerPool.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <span>
#include <vector>

// The granular core: a ten-second circular recording of the processed input, a pool of 129
// grain voices that play it back, and the wet output stage (low-pass and high-pass filters,
// compressor, limiter, "Feedback 2" write-back, makeup gain).
//
// Threads: prepare and process run on the audio thread and never overlap. process never
// takes the grain lock (unless the host renders offline), never waits for the worker and
// allocates nothing: every buffer, the voice pool and the render workers are set up in
// prepare, and the filter glides compute new coefficients into the existing sets. The worker
// reaches the pool only under the grain lock; clearMemory runs on the message thread.
class GrainEngine
{
public:
    explicit GrainEngine (juce::AudioProcessorValueTreeState& parameters);
    ~GrainEngine();

    GrainEngine (const GrainEngine&) = delete;
    GrainEngine& operator= (const GrainEngine&) = delete;

    void prepare (int numChannels, int sampleRateInt, int maxBlockSize, const juce::dsp::ProcessSpec& spec);

    struct BlockOptions
    {
        int syncPhase = 0;
        bool multiThreading = false;
        // Offline renders run faster than real time; the grains requested in a block are then
        // drawn right here, so the voices do not starve waiting for the worker.
        bool drawOnAudioThread = false;
    };

    void process (const juce::dsp::AudioBlock<float>& input, const juce::dsp::AudioBlock<float>& output,
                  const BlockOptions& options) noexcept;

    // Silences the memory at once and fades every playing grain out (message thread).
    void clearMemory();

    // Draws every Requested grain with the given values; the caller holds the grain lock.
    void drawRequestedGrains (const PublishedValues& published);

    // Makes every grain's random sequence reproducible (tests and benchmarks only).
    void seedGenerators (std::uint32_t seed);

    int getNumGrains() const noexcept { return static_cast<int> (grains.size()); }
    const Grain& getGrain (int index) const { return *grains[static_cast<size_t> (index)]; }
    int getNearDelay() const noexcept { return nearDelay; }
    int getFarDelay() const noexcept { return farDelay; }
    int getRecordLength() const noexcept { return recordLength; }
    int getBasePosition() const noexcept { return basePosition; }
    float getLowPassCutoff() const noexcept { return lowPassGlide.current; }
    float getHighPassCutoff() const noexcept { return highPassGlide.current; }
    const juce::AudioBuffer<float>& getMemory() const noexcept { return memory; }
    GrainGenThread& getWorker() noexcept { return worker; }

    // The host tempo, assigned by the processor before every block.
    double bpm = defaultBpm;

    static constexpr int grainCount = 129;
    static constexpr float memorySeconds = 10.0f;
    static constexpr int memoryGuardSamples = 2048;
    static constexpr int minimumDelaySamples = 2048;
    static constexpr double defaultBpm = 120.0;

private:
    using Coefficients = ChannelOutputStage::Coefficients;

    struct Glide
    {
        float start;
        float lastTarget;
        float current;
    };

    struct EngineParameters
    {
        explicit EngineParameters (juce::AudioProcessorValueTreeState& tree);

        LiveParameter density, delay, delayBpm, delayWarp, feedback2, loPassFreq, hiPassFreq, bpmSnap;
    };

    void rebuildGrains (int numChannels, int sampleRateInt, int maxBlockSize);
    void publishDelayWindow (int syncPhase) noexcept;
    void updateDensity() noexcept;
    void glide (Coefficients& coefficients, Glide& state, float target, int numSamples,
                bool isLowPass) noexcept;
    void record (const juce::dsp::AudioBlock<float>& input) noexcept;
    void renderGrains (const juce::dsp::AudioBlock<float>& output, bool multiThreading) noexcept;
    int rangesFor (int numSamples) noexcept;
    void allocateRangeMix (int numChannels, int maxBlockSize);
    void renderSamples (const GrainRenderer::Output& target, int from, int to) noexcept;
    void prepareOutputStages (int numChannels, const juce::dsp::ProcessSpec& spec);
    void finish (const juce::dsp::AudioBlock<float>& output, bool multiThreading) noexcept;
    void runOutputStage (size_t channel) noexcept;
    static void runOutputStageItem (void* engine, int item) noexcept;
    DelayMemoryView memoryView() const noexcept;
    static void renderTimeRange (void* engine, int item) noexcept;

    std::vector<std::unique_ptr<Grain>> grains;
    // The playing grains of the current block and what each plays in it (audio thread only).
    std::vector<int> activeGrains;
    std::vector<GrainBlock> activeBlocks;
    // The descriptions the renderers read: activeBlocks itself, or in the parallel path a copy
    // the pool reads. Set before the pool starts, only read while it renders.
    std::vector<GrainBlock> sharedBlocks;
    std::span<const GrainBlock> renderedBlocks;
    std::vector<float*> outputChannels;
    GrainRenderer::Output blockOutput;
    DelayMemoryView blockMemory;
    int rangeLength = 0;
    int blockLength = 0;
    // The parallel path's mix: rows aligned to cache lines of mixAlignment floats.
    static constexpr int mixAlignment = 16;
    std::vector<float> rangeMixStorage;
    std::vector<float*> rangeMixChannels;
    juce::AudioProcessorValueTreeState& tree;
    juce::AudioBuffer<float> memory;
    int recordLength = 0;
    int basePosition = 0;
    double sampleRate = 0.0;
    int nearDelay = 1024;
    int farDelay = 44100;
    static constexpr float glideSeconds = 0.05f;
    float glideSamples = 0.0f;
    Glide lowPassGlide { 22000.0f, 22000.0f, 22000.0f };
    Glide highPassGlide { 10.0f, 10.0f, 10.0f };
    const EngineParameters parameters;
    PublishedValues published;
    Coefficients::Ptr lowPass;
    Coefficients::Ptr highPass;
    // One output stage per channel; the block being finished is set before the channels are
    // processed and only read meanwhile. grainsInMix: the block's grains are still in the
    // parallel path's mix rather than in the output.
    std::vector<std::unique_ptr<ChannelOutputStage>> outputStages;
    juce::dsp::AudioBlock<float> finishingBlock;
    bool grainsInMix = false;
    juce::CriticalSection grainLock;
    RenderWorkerPool renderPool;
    GrainGenThread worker;
};
