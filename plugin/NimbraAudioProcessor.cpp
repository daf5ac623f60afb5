#include "plugin/NimbraAudioProcessor.h"

#include "editor/NimbraAudioProcessorEditor.h"

#include "plugin/NimbraProductIdentity.h"
#include "plugin/NoteDivisions.h"
#include "plugin/ParameterIds.h"
#include "plugin/ParameterLayout.h"

namespace
{
constexpr double gainRampSeconds = 0.01;
constexpr float defaultBpm = 120.0f;
constexpr double secondsPerMinute = 60.0;
constexpr int stereo = 2;

// Host tempos that are missing, zero, negative or not a number count as 120 BPM.
float tempoOf (const juce::AudioPlayHead::PositionInfo& position)
{
    const auto bpm = position.getBpm();
    if (!bpm.hasValue() || !std::isfinite (*bpm) || *bpm <= 0.0)
        return defaultBpm;
    return static_cast<float> (*bpm);
}

// The position within the current delay period, from the low 32 bits of the host position.
int syncPhaseOf (const juce::AudioPlayHead::PositionInfo& position, float delaySamples)
{
    const auto samples = position.getTimeInSamples();
    if (!samples.hasValue() || !(delaySamples > 0.0f))
        return 0;

    const auto pos = static_cast<float> (static_cast<int> (static_cast<std::uint32_t> (*samples)));
    return static_cast<int> (pos - delaySamples * static_cast<float> (static_cast<int> (pos / delaySamples)));
}

void sizeAndClear (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != numSamples)
        buffer.setSize (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), numSamples);
}

juce::dsp::AudioBlock<float> blockOf (juce::AudioBuffer<float>& buffer, int numSamples)
{
    return juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, static_cast<size_t> (numSamples));
}
} // namespace

NimbraAudioProcessor::ChainParameters::ChainParameters (juce::AudioProcessorValueTreeState& tree)
    : dryWet (tree, ParameterIds::dryWet)
    , delay (tree, ParameterIds::delay)
    , delayBpm (tree, ParameterIds::delayBpm)
    , preWidth (tree, ParameterIds::preWidth)
    , inputGain (tree, ParameterIds::inputGain)
    , outputGain (tree, ParameterIds::outputGain)
    , feedback1 (tree, ParameterIds::feedback1)
    , bpmSnap (tree, ParameterIds::bpmSnap)
{
}

NimbraAudioProcessor::NimbraAudioProcessor()
    : ql::AudioProcessor (nimbra::productIdentity(), nimbra::createParameterLayout())
    , engine (getValueTreeState())
    , chainParameters (getValueTreeState())
    , tailLength (getValueTreeState())
    , presetLibrary (getValueTreeState(), getTreeLock(), getIdentity())
{
}

NimbraAudioProcessor::~NimbraAudioProcessor() = default;

juce::AudioProcessorEditor* NimbraAudioProcessor::createEditor()
{
    return new NimbraAudioProcessorEditor (*this);
}

double NimbraAudioProcessor::getTailLengthSeconds() const
{
    return tailLength.seconds (spec.sampleRate);
}

void NimbraAudioProcessor::prepare (const juce::dsp::ProcessSpec& hostSpec)
{
    sampleRate = hostSpec.sampleRate;
    const auto numChannels = juce::jmax (1, static_cast<int> (hostSpec.numChannels));
    const auto maxBlockSize = juce::jmax (1, static_cast<int> (hostSpec.maximumBlockSize));
    const juce::dsp::ProcessSpec chainSpec { hostSpec.sampleRate, static_cast<juce::uint32> (maxBlockSize),
                                             static_cast<juce::uint32> (numChannels) };

    sizeAndClear (mainBuffer, numChannels, maxBlockSize);
    sizeAndClear (wetBuffer, numChannels, maxBlockSize);
    sizeAndClear (scratchBuffer, numChannels, maxBlockSize);

    feedbackDelay.prepare (chainSpec);
    engine.prepare (numChannels, static_cast<int> (hostSpec.sampleRate), maxBlockSize, chainSpec);
    if (grainSeed.has_value())
        engine.seedGenerators (*grainSeed);

    inputGain.prepare (chainSpec);
    outputGain.prepare (chainSpec);
    inputGain.setRampDurationSeconds (gainRampSeconds);
    outputGain.setRampDurationSeconds (gainRampSeconds);

    multiThreading = static_cast<bool> (getSettings().getWithDefault (ParameterIds::multiThreading, true));
}

void NimbraAudioProcessor::process (const ql::ProcessContext& context)
{
    const juce::ScopedNoDenormals noDenormals;
    if (context.numSamples <= 0 || mainBuffer.getNumSamples() == 0)
        return;

    // A non-finite input sample would poison ten seconds of delay memory and every later grain.
    replaceNonFiniteSamples (context.mainBlock);

    const auto settingsForBlock = readBlockSettings (context);

    // Blocks longer than the prepared maximum are taken in prepared-size pieces.
    const auto chunkLength = static_cast<size_t> (mainBuffer.getNumSamples());
    for (size_t start = 0; start < context.mainBlock.getNumSamples(); start += chunkLength)
    {
        const auto length = std::min (chunkLength, context.mainBlock.getNumSamples() - start);
        processChunk (context.mainBlock.getSubBlock (start, length), settingsForBlock);
    }
}

NimbraAudioProcessor::BlockSettings
NimbraAudioProcessor::readBlockSettings (const ql::ProcessContext& context) noexcept
{
    inputGain.setGainLinear (juce::Decibels::decibelsToGain (chainParameters.inputGain.load()));
    outputGain.setGainLinear (juce::Decibels::decibelsToGain (chainParameters.outputGain.load()));

    const auto bpm = tempoOf (context.position);
    engine.bpm = static_cast<double> (bpm);

    float delaySamples = 0.0f;
    if (chainParameters.bpmSnap.load() != 0.0f)
    {
        delaySamples = static_cast<float> (secondsPerMinute / static_cast<double> (bpm) * sampleRate) *
                       NoteDivisions::beatsFor (static_cast<int> (chainParameters.delayBpm.load()));
    }
    else
    {
        delaySamples = static_cast<float> (static_cast<double> (chainParameters.delay.load()) * sampleRate);
    }

    return { chainParameters.dryWet.load(), chainParameters.preWidth.load(), delaySamples,
             syncPhaseOf (context.position, delaySamples) };
}

void NimbraAudioProcessor::processChunk (const juce::dsp::AudioBlock<float>& host,
                                         const BlockSettings& block) noexcept
{
    const auto numSamples = static_cast<int> (host.getNumSamples());
    const auto main = blockOf (mainBuffer, numSamples);
    const auto wet = blockOf (wetBuffer, numSamples);
    main.clear();
    main.copyFrom (host);

    auto mainForGain = main;
    inputGain.process (juce::dsp::ProcessContextReplacing<float> { mainForGain });
    inputLevel.exchange (levelOf (mainBuffer, getTotalNumInputChannels(), numSamples));

    if (getTotalNumOutputChannels() == stereo && main.getNumChannels() >= stereo)
        applyPreWidth (main, block.width);

    feedbackDelay.targetDelay = block.delaySamples;
    feedbackDelay.targetFeedback = chainParameters.feedback1.load();
    feedbackDelay.process (main, 1.0f, 1.0f);

    engine.process (main, wet, { block.syncPhase, multiThreading.load(), isNonRealtime() });

    // The wet level before the mix and the output gain's ramp, scaled by the gain's target.
    outputLevel.exchange (levelOf (wetBuffer, getTotalNumOutputChannels(), numSamples) *
                          outputGain.getGainLinear());

    const auto dryGain = std::sqrt (1.0f - block.mix);
    const auto wetGain = std::sqrt (block.mix);
    for (size_t channel = 0; channel < host.getNumChannels(); ++channel)
    {
        juce::FloatVectorOperations::multiply (host.getChannelPointer (channel), dryGain, numSamples);
        if (channel < wet.getNumChannels())
            juce::FloatVectorOperations::multiply (wet.getChannelPointer (channel), wetGain, numSamples);
    }

    auto wetForGain = wet;
    outputGain.process (juce::dsp::ProcessContextReplacing<float> { wetForGain });

    const auto channels = std::min (host.getNumChannels(), wet.getNumChannels());
    for (size_t channel = 0; channel < channels; ++channel)
        juce::FloatVectorOperations::add (host.getChannelPointer (channel), wet.getChannelPointer (channel),
                                          numSamples);
}

// Mid/side: 1 keeps the image, 0 folds it to the mono sum, 2 leaves only the side signal.
void NimbraAudioProcessor::applyPreWidth (const juce::dsp::AudioBlock<float>& main, float width) noexcept
{
    const auto w = width * 0.5f;
    const auto numSamples = static_cast<int> (main.getNumSamples());
    auto* left = main.getChannelPointer (0);
    auto* right = main.getChannelPointer (1);
    auto* mid = scratchBuffer.getWritePointer (0);
    auto* side = scratchBuffer.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
    {
        mid[i] = (left[i] + right[i]) * (1.0f - w);
        side[i] = (left[i] - right[i]) * w;
        left[i] = mid[i] + side[i];
        right[i] = mid[i] - side[i];
    }
}

// The mean of the channels' RMS levels over the first numChannels channels; channels the
// buffer lacks count as silent. A layout without inputs reads 0.
float NimbraAudioProcessor::levelOf (const juce::AudioBuffer<float>& buffer, int numChannels,
                                     int numSamples) const noexcept
{
    const auto inputs = getTotalNumInputChannels();
    if (numSamples < 1 || inputs <= 0)
        return 0.0f;

    double sum = 0.0;
    for (int channel = 0; channel < numChannels && channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        double squares = 0.0;
        for (int i = 0; i < numSamples; ++i)
            squares += static_cast<double> (samples[i] * samples[i]);
        sum += std::sqrt (squares / numSamples);
    }
    return static_cast<float> (sum / inputs);
}

void NimbraAudioProcessor::replaceNonFiniteSamples (const juce::dsp::AudioBlock<float>& block) noexcept
{
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* samples = block.getChannelPointer (channel);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            if (!std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }
}

void NimbraAudioProcessor::clearDelays()
{
    engine.clearMemory();
    feedbackDelay.reset();
}
