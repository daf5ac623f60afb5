#include "engine/GrainEngine.h"

namespace
{
// After the limiter's clip at full scale: the wet signal peaks at 1.5.
constexpr float makeupGain = 1.5f;
} // namespace

GrainEngine::GrainEngine (RenderWorkerPool& renderPool)
    : mixer (renderPool)
    , outputStage (renderPool)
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
    lateReader.reset();
    deferredFeedback.setSize (numChannels, maxBlockSize);
    deferredFeedbackLength = 0;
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

    writeDeferredFeedback();
    const auto numSamples = static_cast<int> (input.getNumSamples());
    beginBlock (numSamples, settings);
    if (!frozen)
    {
        keepClearOfLateReader();
        memory.record (input);
    }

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
        if (!grainsSilent)
        {
            mixer.render (pool, memory.view(), output, settings.multiThreading);
            if (const auto reads = mixer.lateReads())
                lateReader = lateReaderOf (*reads, numSamples);
        }
        // Only a block whose grains went to the pool finds a worker awake for its channels;
        // keeping a worker awake for them alone would cost more than they save.
        outputStage.process (output, !grainsSilent && mixer.renderedInParallel());

        // The processed grains are written onto the positions this block's input was recorded
        // at, so they are heard again through later grains. Adding zero times the grains would
        // change nothing but the sign of a zero, which never reaches anyone (see DelayMemory).
        if (settings.grains.feedback != 0.0f && !frozen)
            feedBack (output, settings.grains.feedback);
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
    if (lateReader.has_value())
    {
        lateReader->blockStart += lateReader->blockLength;
        lateReader->blockLength = numSamples;
    }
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

// A worker overtaken in this very block may still read the positions the feedback goes to
// (grains close behind the newest audio read them): the feedback is then kept aside and written
// at the next block's start, before anything else touches the memory or any grain reads it.
// That gives the worker a whole period to leave before the audio thread would wait for it.
void GrainEngine::feedBack (const juce::dsp::AudioBlock<float>& output, float amount) noexcept
{
    const auto numSamples = static_cast<int> (output.getNumSamples());
    const auto numChannels =
        std::min (output.getNumChannels(), static_cast<size_t> (deferredFeedback.getNumChannels()));
    const auto overlapsLateReads = !mixer.hasNoLateReader() && currentBlockWritesWhatLateReaderReads();
    if (overlapsLateReads && numSamples <= deferredFeedback.getNumSamples())
    {
        juce::dsp::AudioBlock<float> (deferredFeedback)
            .getSubBlock (0, static_cast<size_t> (numSamples))
            .getSubsetChannelBlock (0, numChannels)
            .copyFrom (output.getSubsetChannelBlock (0, numChannels));
        deferredFeedbackLength = numSamples;
        deferredFeedbackChannels = static_cast<int> (numChannels);
        deferredFeedbackAmount = amount;
        return;
    }
    keepClearOfLateReader();
    memory.addFeedback (output, amount);
}

void GrainEngine::writeDeferredFeedback() noexcept
{
    if (deferredFeedbackLength == 0)
        return;
    keepClearOfLateReader();
    memory.addFeedback (juce::dsp::AudioBlock<float> (deferredFeedback)
                            .getSubBlock (0, static_cast<size_t> (deferredFeedbackLength))
                            .getSubsetChannelBlock (0, static_cast<size_t> (deferredFeedbackChannels)),
                        deferredFeedbackAmount);
    deferredFeedbackLength = 0;
}

GrainEngine::LateReader GrainEngine::lateReaderOf (const GrainMixer::ReadSpan& reads,
                                                   int numSamples) const noexcept
{
    LateReader reader;
    reader.blockLength = numSamples;
    const auto length = static_cast<std::int64_t> (memory.getLength());
    const auto span = reads.highest - reads.lowest;
    if (span < 0 || span >= length)
    {
        reader.lastRead = 2 * length;
        return reader;
    }
    reader.firstRead = memory.writeOrderOf (reads.lowest, numSamples);
    reader.lastRead = reader.firstRead + span;
    return reader;
}

// The reads, repeated every memory length, against the block's writes (shorter than the memory).
bool GrainEngine::currentBlockWritesWhatLateReaderReads() const noexcept
{
    const auto length = static_cast<std::int64_t> (memory.getLength());
    if (!lateReader.has_value())
        return false;
    if (length <= 0)
        return true;
    const auto start = lateReader->blockStart % length;
    const auto end = start + lateReader->blockLength;
    for (const auto round : { -length, std::int64_t {}, length })
        if (start <= lateReader->lastRead + round && lateReader->firstRead + round < end)
            return true;
    return false;
}

// Before the memory writes the current block's positions. A worker the audio thread overtook
// reads what its block's grains read; the recording goes on around it and only waits for it
// when it would write there, i.e. once the worker has been descheduled for as long as the
// memory holds beyond its oldest read (at least the 2048 guard samples, and far longer unless
// its grains read the oldest audio).
void GrainEngine::keepClearOfLateReader() noexcept
{
    if (!lateReader.has_value())
        return;
    if (!mixer.hasNoLateReader() && !currentBlockWritesWhatLateReaderReads())
        return;
    mixer.waitForLateReader();
    lateReader.reset();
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
    return skipsSilence && !pool.isEmpty() && deferredFeedbackLength == 0 && memory.isSilent() &&
           outputStage.isAtRest (numChannels);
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
    mixer.waitForLateReader();
    lateReader.reset();
    deferredFeedbackLength = 0;
    memory.clear();
    pool.fadeOutPlaying();
}
