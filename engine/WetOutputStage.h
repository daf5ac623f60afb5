#pragma once

#include "engine/ChannelOutputStage.h"
#include "engine/CutoffGlide.h"
#include "engine/RenderJob.h"

#include <memory>
#include <vector>

class RenderWorkerPool;

// The grains' way out: low-pass and high-pass filters whose cutoffs glide over 50 ms, then a
// compressor and a limiter, one independent stage per channel sharing the two coefficient sets.
//
// The channels run one after the other, or side by side on the render pool when a worker is
// awake anyway (it has just rendered this block's grains): waking one would cost more than a
// channel's filters and dynamics. A worker processes its own copy of a channel (its state, its
// samples and the coefficients) made before the job is published, which nobody touches until
// the job is idle; the audio thread takes the copy's result over afterwards. Either way every
// channel follows the same path, so the output is the same bit for bit.
//
// Threads: the audio thread, beside the pool's workers while process runs. Only prepare
// allocates; prepare and destruction wait until no worker can still be inside a channel.
class WetOutputStage : private RenderJob
{
public:
    explicit WetOutputStage (RenderWorkerPool& renderPool);
    ~WetOutputStage() override;

    void prepare (const juce::dsp::ProcessSpec& spec, int sampleRateInt);

    // One glide step of numSamples toward the block's cutoffs.
    void glide (float lowPassHz, float highPassHz, int numSamples) noexcept;

    // Processes output in place; with mayUsePool the channels may share the render pool.
    void process (const juce::dsp::AudioBlock<float>& output, bool mayUsePool) noexcept;

    // Whether the first numChannels channels are at rest: a block of +0 (the grains added
    // nothing) then comes out as it went in, and passSilence moves their envelopes as process
    // would have.
    bool isAtRest (size_t numChannels) const noexcept;
    void passSilence (size_t numChannels, int numSamples) noexcept;

    float getLowPassCutoff() const noexcept { return lowPassGlide.getCutoff(); }
    float getHighPassCutoff() const noexcept { return highPassGlide.getCutoff(); }

    // Shorter blocks cost less per channel than handing a channel to a worker.
    static constexpr int minimumParallelSamples = 128;

private:
    using Coefficients = CutoffGlide::Coefficients;

    bool processInParallel (const juce::dsp::AudioBlock<float>& output, size_t numChannels) noexcept;
    void renderItem (int item, Lane lane) noexcept override;

    RenderWorkerPool& renderPool;
    Coefficients::Ptr lowPass;
    Coefficients::Ptr highPass;
    CutoffGlide lowPassGlide;
    CutoffGlide highPassGlide;
    double sampleRate = 0.0;
    float glideSamples = 0.0f;
    std::vector<std::unique_ptr<ChannelOutputStage>> channels;

    // The workers' lane: per channel a stage over the workers' own coefficient sets, and its
    // samples, all written before a parallel run and then left to the workers until it is idle.
    Coefficients::Ptr workerLowPass;
    Coefficients::Ptr workerHighPass;
    std::vector<std::unique_ptr<ChannelOutputStage>> workerChannels;
    juce::AudioBuffer<float> workerSamples;
    std::vector<float*> workerChannelSamples;
    // Where the caller's channels are, while a parallel run lasts.
    std::vector<float*> outputChannels;
    int sharedSamples = 0;
    // What the caller's own channel of the last parallel run cost per sample, in ticks.
    double callerTicksPerSample = 0.0;
};
