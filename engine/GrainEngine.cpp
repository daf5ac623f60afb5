#include "engine/GrainEngine.h"

#include "engine/RenderPool.h"

namespace
{
// After the limiter's clip at full scale: the wet signal peaks at 1.5.
constexpr float makeupGain = 1.5f;
} // namespace

GrainEngine::GrainEngine (RenderPool& threads)
    : renderPool (threads)
{
    worker.startThread (juce::Thread::Priority::normal);
}

GrainEngine::~GrainEngine()
{
    worker.stopThread (GrainGenThread::stopTimeoutMs);
}

void GrainEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto numChannels = static_cast<int> (spec.numChannels);
    const auto maxBlockSize = static_cast<int> (spec.maximumBlockSize);
    const auto sampleRateInt = static_cast<int> (spec.sampleRate);
    sampleRate = static_cast<double> (sampleRateInt);

    memory.prepare (numChannels, sampleRateInt);
    pool.rebuild (sampleRateInt, maxBlockSize, memory.getRecordLength());
    mixer.prepare (numChannels, maxBlockSize);
    outputStage.prepare (spec, sampleRateInt);
}

void GrainEngine::process (const juce::dsp::AudioBlock<float>& input,
                           const juce::dsp::AudioBlock<float>& output,
                           const EngineSettings& settings) noexcept
{
    if (pool.isEmpty())
    {
        output.clear();
        return;
    }

    const auto numSamples = static_cast<int> (input.getNumSamples());
    beginBlock (numSamples, settings);
    memory.record (input);

    // A silent recording gives every grain exact zeros to add onto an output cleared to +0: the
    // output stays +0 and the grains only move on. Through an output stage at rest +0 stays +0,
    // feeds nothing back and keeps its sign through the makeup gain.
    const auto grainsSilent = skipsSilence && memory.isSilent();
    if (grainsSilent)
    {
        output.clear();
        pool.skipBlock (numSamples);
    }

    if (grainsSilent && outputStage.isAtRest (output.getNumChannels()))
    {
        outputStage.passSilence (output.getNumChannels(), numSamples);
    }
    else
    {
        auto* parallel = settings.multiThreading ? &renderPool : nullptr;
        const auto grainsInMix =
            grainsSilent ? GrainRenderer::Output {} : mixer.render (pool, memory.view(), output, parallel);
        outputStage.process (output, grainsInMix, parallel);

        // The processed grains are written onto the positions this block's input was recorded
        // at, so they are heard again through later grains.
        memory.addFeedback (output, settings.grains.feedback);
        output.multiplyBy (makeupGain);
    }
}

// The voices' requests and draws, the filters' glides, and the memory moving under the grains.
void GrainEngine::beginBlock (int numSamples, const EngineSettings& settings) noexcept
{
    const auto window = DelayWindow::of (settings.delay.seconds, settings.grains.delayWarp, sampleRate);
    worker.setAudioThreadDraws (settings.offline);
    pool.requestVoices ({ settings.grains, window, settings.syncPhase });
    if (settings.offline)
        pool.drawRequested();

    outputStage.glide (settings.lowPassHz, settings.highPassHz, numSamples);

    memory.advance (numSamples);
    pool.shiftPlaying (numSamples);
}

bool GrainEngine::canPassSilence (size_t numChannels) const noexcept
{
    return skipsSilence && !pool.isEmpty() && memory.isSilent() && outputStage.isAtRest (numChannels);
}

// What process does with a block of zeros here: recording zeros onto zeros changes nothing a
// grain could read, and everything after it is passed over.
void GrainEngine::passSilence (size_t numChannels, int numSamples, const EngineSettings& settings) noexcept
{
    jassert (canPassSilence (numChannels));
    beginBlock (numSamples, settings);
    pool.skipBlock (numSamples);
    outputStage.passSilence (numChannels, numSamples);
}

void GrainEngine::clear() noexcept
{
    memory.clear();
    pool.fadeOutPlaying();
}
