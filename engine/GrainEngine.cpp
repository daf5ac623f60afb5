#include "engine/GrainEngine.h"

namespace
{
// After the limiter's clip at full scale: the wet signal peaks at 1.5.
constexpr float makeupGain = 1.5f;
} // namespace

GrainEngine::GrainEngine (RenderWorkerPool& renderPool)
    : mixer (renderPool)
{
}

void GrainEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto numChannels = static_cast<int> (spec.numChannels);
    const auto maxBlockSize = static_cast<int> (spec.maximumBlockSize);
    const auto sampleRateInt = static_cast<int> (spec.sampleRate);
    sampleRate = static_cast<double> (sampleRateInt);

    // First: it waits until no render worker still reads the memory.
    mixer.prepare (numChannels, maxBlockSize);
    memory.prepare (numChannels, sampleRateInt);
    pool.rebuild (sampleRateInt, maxBlockSize, memory.getRecordLength());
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

    const auto window = DelayWindow::of (settings.delay.seconds, settings.grains.delayWarp, sampleRate);
    pool.requestVoices ({ settings.grains, window, settings.syncPhase });
    if (settings.offline)
        pool.drawRequested();

    const auto numSamples = static_cast<int> (input.getNumSamples());
    outputStage.glide (settings.lowPassHz, settings.highPassHz, numSamples);

    memory.advance (numSamples);
    pool.shiftPlaying (numSamples);
    memory.record (input);

    mixer.render (pool, memory.view(), output, settings.multiThreading);
    outputStage.process (output);

    // The processed grains are written onto the positions this block's input was recorded at,
    // so they are heard again through later grains.
    memory.addFeedback (output, settings.grains.feedback);
    output.multiplyBy (makeupGain);

    // In real time the voices this block asked for are drawn once its audio is done, and play
    // from the next block on.
    if (!settings.offline)
        pool.drawRequested();
}

void GrainEngine::clear() noexcept
{
    memory.clear();
    pool.fadeOutPlaying();
}
