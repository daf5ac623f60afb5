#include "engine/GrainEngine.h"

#include "engine/GrainRenderer.h"

#include "plugin/NoteDivisions.h"
#include "plugin/ParameterIds.h"

namespace
{
constexpr double initialFilterRate = 44100.0;
constexpr float initialLowPassHz = 20000.0f;
constexpr float initialHighPassHz = 10.0f;
constexpr float filterQ = 0.6f;
constexpr float maxLowPassHz = 22000.0f;
constexpr float minHighPassHz = 10.0f;
constexpr int prepareGlideSamples = 32;
constexpr float makeupGain = 1.5f;

constexpr float maxGrainDelaySeconds = 4.0f;
constexpr double secondsPerMinute = 60.0;

// A design frequency must stay below Nyquist, or the filter turns unstable at low host rates.
constexpr double maxDesignFraction = 0.499;
} // namespace

GrainEngine::EngineParameters::EngineParameters (juce::AudioProcessorValueTreeState& parameterTree)
    : density (parameterTree, ParameterIds::density)
    , delay (parameterTree, ParameterIds::delay)
    , delayBpm (parameterTree, ParameterIds::delayBpm)
    , delayWarp (parameterTree, ParameterIds::delayWarp)
    , feedback2 (parameterTree, ParameterIds::feedback2)
    , loPassFreq (parameterTree, ParameterIds::loPassFreq)
    , hiPassFreq (parameterTree, ParameterIds::hiPassFreq)
    , bpmSnap (parameterTree, ParameterIds::bpmSnap)
{
}

GrainEngine::GrainEngine (juce::AudioProcessorValueTreeState& parameterTree)
    : tree (parameterTree)
    , parameters (parameterTree)
    , worker (*this, grainLock)
{
    lowPass = Coefficients::makeLowPass (initialFilterRate, initialLowPassHz, filterQ);
    highPass = Coefficients::makeHighPass (initialFilterRate, initialHighPassHz, filterQ);

    worker.startThread (juce::Thread::Priority::normal);
}

GrainEngine::~GrainEngine()
{
    worker.stopThread (GrainGenThread::stopTimeoutMs);
    renderPool.stop();
}

void GrainEngine::prepare (int numChannels, int sampleRateInt, int maxBlockSize,
                           const juce::dsp::ProcessSpec& spec)
{
    numChannels = juce::jmax (1, numChannels);
    maxBlockSize = juce::jmax (1, maxBlockSize);
    recordLength = static_cast<int> (memorySeconds * static_cast<float> (sampleRateInt));
    sampleRate = static_cast<double> (sampleRateInt);

    rebuildGrains (numChannels, sampleRateInt, maxBlockSize);
    activeGrains.reserve (grainCount);
    activeBlocks.reserve (grainCount);
    sharedBlocks.reserve (grainCount);
    outputChannels.assign (static_cast<size_t> (numChannels), nullptr);
    allocateRangeMix (numChannels, maxBlockSize);
    renderPool.start();

    prepareOutputStages (numChannels, spec);

    glide (*lowPass, lowPassGlide, maxLowPassHz, prepareGlideSamples, true);
    glide (*highPass, highPassGlide, minHighPassHz, prepareGlideSamples, false);
    glideSamples = static_cast<float> (static_cast<double> (glideSeconds) * sampleRate);
}

// A stage per channel of the spec, as a multi-channel processor would hold one filter and one
// envelope per channel; stages survive a new preparation and start again from silence.
void GrainEngine::prepareOutputStages (int numChannels, const juce::dsp::ProcessSpec& spec)
{
    const auto wanted = static_cast<size_t> (std::max (numChannels, static_cast<int> (spec.numChannels)));
    outputStages.resize (std::min (outputStages.size(), wanted));
    while (outputStages.size() < wanted)
        outputStages.push_back (std::make_unique<ChannelOutputStage> (lowPass, highPass));
    for (auto& stage : outputStages)
        stage->prepare (spec);
}

// The worker and the clear action only ever see the old pool or the new one, and never a
// memory being reallocated.
void GrainEngine::rebuildGrains (int numChannels, int sampleRateInt, int maxBlockSize)
{
    const juce::ScopedLock lock (grainLock);

    const auto length = recordLength + memoryGuardSamples;
    if (memory.getNumChannels() != numChannels || memory.getNumSamples() != length)
        memory.setSize (numChannels, length);
    // Cleared through the raw pointers: the buffer's is-clear flag must not skip this.
    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::clear (memory.getWritePointer (channel), length);

    grains.clear();
    for (int i = 0; i < grainCount; ++i)
        grains.push_back (std::make_unique<Grain> (tree, static_cast<double> (sampleRateInt),
                                                   static_cast<juce::uint32> (maxBlockSize),
                                                   static_cast<juce::uint64> (recordLength)));
}

void GrainEngine::process (const juce::dsp::AudioBlock<float>& input,
                           const juce::dsp::AudioBlock<float>& output, const BlockOptions& options) noexcept
{
    if (grains.empty())
    {
        output.clear();
        return;
    }

    publishDelayWindow (options.syncPhase);
    worker.audioThreadDraws.store (options.drawOnAudioThread, std::memory_order_relaxed);
    if (options.drawOnAudioThread)
    {
        const juce::ScopedLock lock (grainLock);
        updateDensity();
        drawRequestedGrains (published);
    }
    else
    {
        updateDensity();
    }

    const auto numSamples = static_cast<int> (input.getNumSamples());
    glide (*lowPass, lowPassGlide, parameters.loPassFreq.load(), numSamples, true);
    glide (*highPass, highPassGlide, parameters.hiPassFreq.load(), numSamples, false);
    record (input);
    renderGrains (output, options.multiThreading);
    finish (output, options.multiThreading);
}

// Grains take their delays from [(1 - warp) d, (1 + warp) d], d capped at four seconds.
void GrainEngine::publishDelayWindow (int syncPhase) noexcept
{
    const auto tempo = std::isfinite (bpm) && bpm > 0.0 ? bpm : defaultBpm;
    const auto beats = NoteDivisions::beatsFor (static_cast<int> (parameters.delayBpm.load()));
    const auto delaySeconds = parameters.bpmSnap.load() != 0.0f
                                  ? 1.0 / tempo * secondsPerMinute * static_cast<double> (beats)
                                  : static_cast<double> (parameters.delay.load());

    const auto capped = std::min (maxGrainDelaySeconds, static_cast<float> (delaySeconds));
    const auto warp = parameters.delayWarp.load();
    const auto spread = warp * capped;
    farDelay = juce::jmax (minimumDelaySamples,
                           static_cast<int> (static_cast<double> (capped + spread) * sampleRate));
    nearDelay = juce::jmax (minimumDelaySamples,
                            static_cast<int> (static_cast<double> (capped - spread) * sampleRate));

    constexpr float curveCentre = 4.0f;
    constexpr float curveSlope = 8.0f;
    constexpr double curveOffset = 2.496;
    constexpr double curveScale = 4.992;
    const auto curveDenominator = std::abs (curveCentre - curveSlope * warp) + 1.0f;
    const auto curve = static_cast<float> (0.5 - (curveOffset - static_cast<double> (warp) * curveScale) /
                                                     static_cast<double> (curveDenominator));

    published = { curve, nearDelay, farDelay, syncPhase };
    worker.warpCurve.exchange (curve);
    worker.nearDelay.exchange (nearDelay);
    worker.farDelay.exchange (farDelay);
    worker.syncPhase.exchange (syncPhase);
}

// "Density" voices stay busy: each asks for a new grain as soon as its last one finished.
void GrainEngine::updateDensity() noexcept
{
    const auto voices = juce::jlimit (0, grainCount, static_cast<int> (parameters.density.load()));
    for (int i = 0; i < voices; ++i)
    {
        auto& state = grains[static_cast<size_t> (i)]->state;
        const auto current = state.load();
        if (current == Idle || current == Finished)
            state.exchange (Requested);
    }
    for (int i = voices; i < grainCount; ++i)
    {
        auto& state = grains[static_cast<size_t> (i)]->state;
        if (state.load() == Finished)
            state.exchange (Idle);
    }
}

void GrainEngine::drawRequestedGrains (const PublishedValues& values)
{
    for (auto& grain : grains)
        if (grain != nullptr && grain->state.load() == Requested)
            grain->draw (values);
}

// Moves the cutoff linearly in octaves toward the target, covering any distance in
// glideSamples, and stops exactly on the target. The new coefficients are written into the
// filter's existing coefficient set, so nothing is allocated.
void GrainEngine::glide (Coefficients& coefficients, Glide& state, float target, int numSamples,
                         bool isLowPass) noexcept
{
    if (target == state.current)
        return;
    if (target != state.lastTarget)
    {
        state.lastTarget = target;
        state.start = state.current;
    }

    const auto octaveTarget = std::log2 (state.lastTarget);
    const auto octaveStart = std::log2 (state.start);
    const auto octaveNow = std::log2 (state.current);
    auto next = octaveTarget;
    if (glideSamples > 0.0f)
    {
        const auto step = (octaveTarget - octaveStart) * (static_cast<float> (numSamples) / glideSamples);
        next = octaveNow + step;
        if (step > 0.0f && next > octaveTarget)
            next = octaveTarget;
        if (step < 0.0f)
            next = std::max (next, octaveTarget);
    }
    state.current = next == octaveTarget ? state.lastTarget : std::exp2 (next);

    const auto designHz = std::min (state.current, static_cast<float> (sampleRate * maxDesignFraction));
    const auto rate = sampleRate > 0.0 ? sampleRate : initialFilterRate;
    using Maker = juce::dsp::IIR::ArrayCoefficients<float>;
    coefficients = isLowPass ? Maker::makeLowPass (rate, designHz, filterQ)
                             : Maker::makeHighPass (rate, designHz, filterQ);
}

void GrainEngine::record (const juce::dsp::AudioBlock<float>& input) noexcept
{
    const auto numSamples = static_cast<int> (input.getNumSamples());
    const auto length = memory.getNumSamples();
    basePosition += numSamples;
    while (basePosition >= length)
        basePosition -= length;

    for (auto& grain : grains)
        if (grain->state.load() == Playing)
            grain->shift (numSamples);

    const auto view = memoryView();
    const auto inputChannels = static_cast<int> (input.getNumChannels());
    for (int channel = 0; channel < memory.getNumChannels() && channel < inputChannels; ++channel)
    {
        auto* destination = memory.getWritePointer (channel);
        const auto* source = input.getChannelPointer (static_cast<size_t> (channel));
        for (int j = 0; j < numSamples; ++j)
            destination[view.indexOf (recordLength - numSamples + j)] = source[j];
    }
}

// Every playing grain is described once, rendered (on this thread alone or split by time
// ranges with the pool), then advanced. Either way every output sample receives the grains
// in ascending index order with the same roundings, so both paths give identical output.
void GrainEngine::renderGrains (const juce::dsp::AudioBlock<float>& output, bool multiThreading) noexcept
{
    output.clear();
    const auto numSamples = static_cast<int> (output.getNumSamples());
    const auto numChannels = static_cast<int> (output.getNumChannels());
    const auto rendered = std::min (numChannels, static_cast<int> (outputChannels.size()));
    for (int channel = 0; channel < rendered; ++channel)
        outputChannels[static_cast<size_t> (channel)] =
            output.getChannelPointer (static_cast<size_t> (channel));
    blockOutput = { outputChannels.data(), rendered };
    blockLength = numSamples;
    blockMemory = memoryView();

    activeGrains.clear();
    activeBlocks.clear();
    for (int i = 0; i < grainCount; ++i)
    {
        auto& grain = *grains[static_cast<size_t> (i)];
        if (grain.state.load() == Playing)
        {
            activeGrains.push_back (i);
            activeBlocks.push_back (grain.beginBlock (numSamples, numChannels));
        }
    }
    renderedBlocks = activeBlocks;

    const auto numRanges = multiThreading ? rangesFor (numSamples) : 1;
    if (numRanges > 1)
    {
        // The pool reads its own copy: the workers read every line of it in the last block, and
        // describing the grains straight into those lines made each store wait for its line to
        // come back from a worker's cache, which doubled the time spent here. One copy moves
        // them all at once.
        sharedBlocks.assign (activeBlocks.begin(), activeBlocks.end());
        renderedBlocks = sharedBlocks;
        renderPool.run (&GrainEngine::renderTimeRange, this, numRanges);
        grainsInMix = true;
    }
    else
    {
        renderSamples (blockOutput, 0, numSamples);
        grainsInMix = false;
    }

    for (size_t i = 0; i < activeGrains.size(); ++i)
        grains[static_cast<size_t> (activeGrains[i])]->finishBlock (activeBlocks[i]);
}

// A few ranges per thread, so that a worker that wakes late still takes a share; each range
// a whole number of vectors.
int GrainEngine::rangesFor (int numSamples) noexcept
{
    constexpr int rangesPerThread = 2;
    constexpr int rangeAlignment = mixAlignment;
    constexpr int minimumRange = 64;
    const auto threads = renderPool.getNumWorkers() + 1;
    if (threads < 2 || activeBlocks.empty() || numSamples < 2 * minimumRange)
        return 1;

    const auto wanted = (numSamples + threads * rangesPerThread - 1) / (threads * rangesPerThread);
    const auto aligned = (wanted + rangeAlignment - 1) / rangeAlignment * rangeAlignment;
    rangeLength = std::max (minimumRange, aligned);
    return (numSamples + rangeLength - 1) / rangeLength;
}

void GrainEngine::allocateRangeMix (int numChannels, int maxBlockSize)
{
    const auto stride = (maxBlockSize + mixAlignment - 1) / mixAlignment * mixAlignment;
    rangeMixStorage.assign (static_cast<size_t> (numChannels * stride + mixAlignment), 0.0f);
    auto* first = rangeMixStorage.data();
    const auto misalignment = reinterpret_cast<std::uintptr_t> (first) % (mixAlignment * sizeof (float));
    if (misalignment != 0)
        first += (mixAlignment * sizeof (float) - misalignment) / sizeof (float);
    rangeMixChannels.resize (static_cast<size_t> (numChannels));
    for (int channel = 0; channel < numChannels; ++channel)
        rangeMixChannels[static_cast<size_t> (channel)] = first + channel * stride;
}

void GrainEngine::renderSamples (const GrainRenderer::Output& target, int from, int to) noexcept
{
    for (const auto& block : renderedBlocks)
        GrainRenderer::render (block, blockMemory, target, from, to);
}

// Ranges accumulate in the engine's own mix buffer, whose rows start on cache lines and whose
// ranges span whole lines: threads then never write to the same line, as they would at the
// range edges of a host buffer with arbitrary alignment, once per grain. The sums start from
// zero exactly as in the cleared output.
void GrainEngine::renderTimeRange (void* context, int item) noexcept
{
    auto& engine = *static_cast<GrainEngine*> (context);
    const auto from = item * engine.rangeLength;
    const auto to = std::min (from + engine.rangeLength, engine.blockLength);
    const GrainRenderer::Output mix { engine.rangeMixChannels.data(), engine.blockOutput.numChannels };
    for (int channel = 0; channel < mix.numChannels; ++channel)
        juce::FloatVectorOperations::clear (mix.channels[channel] + from, to - from);
    engine.renderSamples (mix, from, to);
}

// The channels of the output stage are independent: each has its own filters and envelopes
// and reads only the shared coefficients. With the pool they run side by side, the audio
// thread taking its share. The feedback into the memory and the makeup gain follow on the
// audio thread, which wrote those memory positions when it recorded the block.
void GrainEngine::finish (const juce::dsp::AudioBlock<float>& output, bool multiThreading) noexcept
{
    const auto numChannels = std::min (output.getNumChannels(), outputStages.size());
    finishingBlock = output;

    if (multiThreading && renderPool.getNumWorkers() > 0 && numChannels > 1)
        renderPool.run (&GrainEngine::runOutputStageItem, this, static_cast<int> (numChannels));
    else
        for (size_t channel = 0; channel < numChannels; ++channel)
            runOutputStage (channel);

    // The processed grains are written onto the positions this block's input was recorded
    // at, so they are heard again through later grains.
    const auto feedback = parameters.feedback2.load();
    const auto numSamples = static_cast<int> (output.getNumSamples());
    const auto view = memoryView();
    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        const auto* source = output.getChannelPointer (channel);
        if (static_cast<int> (channel) < memory.getNumChannels())
        {
            auto* destination = memory.getWritePointer (static_cast<int> (channel));
            for (int j = 0; j < numSamples; ++j)
                destination[view.indexOf (recordLength - numSamples + j)] += feedback * source[j];
        }
        output.getSingleChannelBlock (channel).multiplyBy (makeupGain);
    }
}

void GrainEngine::runOutputStageItem (void* engine, int item) noexcept
{
    static_cast<GrainEngine*> (engine)->runOutputStage (static_cast<size_t> (item));
}

// In the parallel path the channel's grains are still in the mix; the thread that processes
// the channel takes them out, so they cross between the cores once.
void GrainEngine::runOutputStage (size_t channel) noexcept
{
    const auto block = finishingBlock.getSingleChannelBlock (channel);
    if (grainsInMix && static_cast<int> (channel) < blockOutput.numChannels)
        juce::FloatVectorOperations::copy (block.getChannelPointer (0), rangeMixChannels[channel],
                                           static_cast<int> (block.getNumSamples()));
    outputStages[channel]->process (block);
}

void GrainEngine::clearMemory()
{
    const juce::ScopedLock lock (grainLock);
    for (int channel = 0; channel < memory.getNumChannels(); ++channel)
        juce::FloatVectorOperations::clear (memory.getWritePointer (channel), memory.getNumSamples());
    for (auto& grain : grains)
        if (grain->state.load() == Playing)
            grain->fadeOutRequest.exchange (true);
}

void GrainEngine::seedGenerators (std::uint32_t seed)
{
    const juce::ScopedLock lock (grainLock);
    for (size_t i = 0; i < grains.size(); ++i)
        grains[i]->seed (seed + static_cast<std::uint32_t> (i));
}

DelayMemoryView GrainEngine::memoryView() const noexcept
{
    return { memory.getArrayOfReadPointers(), memory.getNumChannels(), memory.getNumSamples(), basePosition };
}
