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

    mixer.prepare (numChannels);
    memory.prepare (numChannels, sampleRateInt);
    pool.rebuild (sampleRateInt, maxBlockSize, memory.getRecordLength());
    outputStage.prepare (spec, sampleRateInt);
}

void GrainEngine::process (const juce::dsp::AudioBlock<float>& input,
                           const juce::dsp::AudioBlock<float>& output,
                           const EngineSettings& settings) noexcept
{
    outputSilent = true;
    if (pool.isEmpty())
    {
        output.clear();
        return;
    }

    const auto numSamples = static_cast<int> (input.getNumSamples());
    beginBlock (numSamples, settings);
    if (!frozen)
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
        outputSilent = false;
        if (!grainsSilent)
            mixer.render (pool, memory.view(), output, settings.multiThreading);
        outputStage.process (output);

        // The processed grains are written onto the positions this block's input was recorded
        // at, so they are heard again through later grains. Adding zero times the grains would
        // change nothing but the sign of a zero, which never reaches anyone (see DelayMemory).
        if (settings.grains.feedback != 0.0f && !frozen)
            memory.addFeedback (output, settings.grains.feedback);
        output.multiplyBy (makeupGain);
    }
    endBlock (settings);
}

// The voices' requests (and offline their draws), the filters' glides, and the memory moving
// under the grains.
void GrainEngine::beginBlock (int numSamples, const EngineSettings& settings) noexcept
{
    if (settings.freeze != frozen)
        holdRecording (settings.freeze);

    const auto window = DelayWindow::of (settings.delay.seconds, settings.grains.delayWarp, sampleRate);
    pool.requestVoices ({ settings.grains, window, settings.syncPhase, frozen });
    if (settings.offline)
        pool.drawRequested();

    outputStage.glide (settings.lowPassHz, settings.highPassHz, numSamples);

    // Frozen, the memory stands still: the grains read the same held audio however long it lasts.
    if (frozen)
        return;
    memory.advance (numSamples);
    pool.shiftPlaying (numSamples);
}

// A grain goes on along the same positions of the memory either way; only the recorded range
// around it changes, so the grains already playing are fitted into it, and a recording that
// starts again joins the held audio (see DelayMemory::resumeAfterHold).
void GrainEngine::holdRecording (bool shouldHold) noexcept
{
    frozen = shouldHold;
    pool.keepPlayingWithinRecording (frozen);
    if (!frozen)
        memory.resumeAfterHold();
}

// In real time the voices this block asked for are drawn once its audio is done, and play from
// the next block on.
void GrainEngine::endBlock (const EngineSettings& settings) noexcept
{
    if (!settings.offline)
        pool.drawRequested();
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
    endBlock (settings);
}

void GrainEngine::clear() noexcept
{
    memory.clear();
    pool.fadeOutPlaying();
}
