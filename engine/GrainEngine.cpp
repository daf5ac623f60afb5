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
    const auto sampleRateInt = static_cast<int> (spec.sampleRate);
    sampleRate = static_cast<double> (sampleRateInt);

    mixer.prepare (numChannels);
    memory.prepare (numChannels, sampleRateInt);
    pool.rebuild (sampleRateInt, memory.getRecordLength());
    outputStage.prepare (spec, sampleRateInt);
    lastFeedback.reset();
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

    beginBlock (settings);
    const auto numSamples = static_cast<int> (input.getNumSamples());
    const BlockRamp feedback { lastFeedback.value_or (settings.grains.feedback), settings.grains.feedback, 0,
                               numSamples };
    forEachPiece (numSamples,
                  [&] (int offset, int length)
                  {
                      const auto start = static_cast<size_t> (offset);
                      const auto samples = static_cast<size_t> (length);
                      processPiece (input.getSubBlock (start, samples), output.getSubBlock (start, samples),
                                    settings, offset, feedback.shiftedBy (offset));
                  });
    lastFeedback = settings.grains.feedback;
}

template <typename Piece>
void GrainEngine::forEachPiece (int numSamples, Piece&& piece) noexcept
{
    for (int offset = 0; offset < numSamples; offset += Grain::maxPieceSamples)
        piece (offset, std::min (Grain::maxPieceSamples, numSamples - offset));
}

void GrainEngine::processPiece (const juce::dsp::AudioBlock<float>& input,
                                const juce::dsp::AudioBlock<float>& output, const EngineSettings& settings,
                                int offset, const BlockRamp& feedback) noexcept
{
    const auto numSamples = static_cast<int> (input.getNumSamples());
    if (!frozen)
    {
        memory.advance (numSamples);
        memory.record (input);
    }
    const auto piece = pieceOf (settings, offset, numSamples, static_cast<int> (output.getNumChannels()));

    // A silent recording gives every grain exact zeros to add onto an output cleared to +0: the
    // output stays +0 and the grains only move on. Through an output stage at rest +0 stays +0,
    // feeds nothing back and keeps its sign through the makeup gain.
    const auto grainsSilent = skipsSilence && memory.isSilent();
    if (grainsSilent)
    {
        output.clear();
        pool.passPiece (piece);
    }

    if (grainsSilent && outputStage.isAtRest (output.getNumChannels()))
    {
        outputStage.passSilence (output.getNumChannels(), numSamples);
    }
    else
    {
        outputSilent = false;
        if (!grainsSilent)
            mixer.render (pool, piece, output, settings.multiThreading);
        outputStage.process (output);

        // The processed grains are written onto the positions this piece's input was recorded
        // at, so they are heard again through later grains (none of which reads this piece).
        // Adding zero times the grains would change nothing but the sign of a zero, which never
        // reaches anyone (see DelayMemory).
        if (!feedback.isZero() && !frozen)
            memory.addFeedback (output, feedback);
        output.multiplyBy (makeupGain);
    }
}

GrainPool::Piece GrainEngine::pieceOf (const EngineSettings& settings, int offset, int numSamples,
                                       int numChannels) const noexcept
{
    GrainPool::Piece piece;
    piece.request = { settings.grains,
                      DelayWindow::of (settings.delay.seconds, settings.grains.delayWarp, sampleRate), 0,
                      frozen };
    piece.delay = settings.delay;
    if (settings.hostSample.has_value())
        piece.hostSample = *settings.hostSample + offset;
    piece.numSamples = numSamples;
    piece.numChannels = numChannels;
    piece.memory = memory.view();
    piece.memoryClock = memory.getClock();
    return piece;
}

// The hold, the voices' requests and the filters' targets, all at the block's start.
void GrainEngine::beginBlock (const EngineSettings& settings) noexcept
{
    if (settings.freeze != frozen)
        holdRecording (settings.freeze);
    pool.requestVoices (settings.grains.density);
    outputStage.setTargets (settings.lowPassHz, settings.highPassHz);
}

// A grain goes on along the same positions of the memory either way; only the recorded range
// around it changes, so the grains already playing are fitted into it, and a recording that
// starts again joins the held audio (see DelayMemory::resumeAfterHold).
void GrainEngine::holdRecording (bool shouldHold) noexcept
{
    frozen = shouldHold;
    pool.keepPlayingWithinRecording (frozen, memory.getClock());
    if (!frozen)
        memory.resumeAfterHold();
}

bool GrainEngine::canPassSilence (size_t numChannels) const noexcept
{
    return skipsSilence && !pool.isEmpty() && memory.isSilent() && outputStage.isAtRest (numChannels);
}

// What process does with a block of zeros here: recording zeros onto zeros changes nothing a
// grain could read, and everything after it is passed over; the voices still go on drawing
// their grains where they would.
void GrainEngine::passSilence (size_t numChannels, int numSamples, const EngineSettings& settings) noexcept
{
    jassert (canPassSilence (numChannels));
    beginBlock (settings);
    forEachPiece (numSamples,
                  [&] (int offset, int length)
                  {
                      if (!frozen)
                          memory.advance (length);
                      pool.passPiece (pieceOf (settings, offset, length, static_cast<int> (numChannels)));
                      outputStage.passSilence (numChannels, length);
                  });
    lastFeedback = settings.grains.feedback;
}

void GrainEngine::clear() noexcept
{
    memory.clear();
    pool.fadeOutPlaying();
}
