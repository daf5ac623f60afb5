#include "ql/audio/AudioProcessor.h"

#include "ql/audio/StateBlob.h"
#include "ql/xml/ExactName.h"
#include "ql/xml/XmlReader.h"

namespace ql
{
namespace
{
    constexpr int stereoChannels = 2;
    constexpr int sidechainFirstChannel = 2;
    constexpr int inputChannelsWithSidechain = 4;
} // namespace

// The sidechain is accepted and ignored. JUCE 8.0.6's LV2 wrapper turns every bus on at load
// and then copies from every input port, including ports an LV2 host may leave unconnected (the
// sidechain's are optional there), so an LV2 instance declares no sidechain at all.
juce::AudioProcessor::BusesProperties AudioProcessor::busesProperties()
{
    auto properties = BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
    if (juce::PluginHostType::getPluginLoadedAs() == wrapperType_LV2)
        return properties;
    return properties.withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);
}

AudioProcessor::AudioProcessor (const ProductIdentity& productIdentity,
                                juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : juce::AudioProcessor (busesProperties())
    , AudioProcessorStateHolder (*this, productIdentity, std::move (layout))
    , Processor (*this, "AudioProcessor", "Audio Processor")
{
}

// A concrete processor freed off the message thread that did not hold it has already lost its
// own members to whatever the message thread ran meanwhile.
AudioProcessor::~AudioProcessor()
{
    jassert (messageThreadIsHeld());
}

const juce::String AudioProcessor::getName() const
{
    return getIdentity().productName;
}

const juce::String AudioProcessor::getProgramName (int)
{
    return defaultProgramName;
}

void AudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const juce::SpinLock::ScopedLockType lock (prepareLock);
    spec = { sampleRate, static_cast<juce::uint32> (juce::jmax (0, maximumExpectedSamplesPerBlock)),
             static_cast<juce::uint32> (getTotalNumOutputChannels()) };
    prepare (spec);
}

void AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        if (channel < buffer.getNumChannels())
            buffer.clear (channel, 0, numSamples);

    auto mainBlock = mainBlockOf (buffer);
    const auto sidechainBlock = sidechainBlockOf (buffer);

    const juce::SpinLock::ScopedTryLockType preparing (prepareLock);
    if (!preparing.isLocked())
    {
        mainBlock.clear();
        return;
    }

    updatePosition();
    const ProcessContext context { static_cast<int> (mainBlock.getNumChannels()), numSamples, lastPosition,
                                   mainBlock, sidechainBlock };
    process (context);
}

// The main block spans the main bus only: two channels in stereo, one with a mono bus, so a
// mono host buffer is never read past its end and a sidechain is never mistaken for audio.
juce::dsp::AudioBlock<float> AudioProcessor::mainBlockOf (juce::AudioBuffer<float>& buffer) const
{
    const auto mainChannels =
        juce::jmin (stereoChannels, getMainBusNumOutputChannels(), buffer.getNumChannels());
    if (mainChannels <= 0)
        return {};
    return juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (0,
                                                                        static_cast<size_t> (mainChannels));
}

juce::dsp::AudioBlock<float> AudioProcessor::sidechainBlockOf (juce::AudioBuffer<float>& buffer) const
{
    const auto hasStereoSidechain = getTotalNumInputChannels() >= inputChannelsWithSidechain &&
                                    getMainBusNumInputChannels() == stereoChannels &&
                                    buffer.getNumChannels() >= inputChannelsWithSidechain;
    if (!hasStereoSidechain)
        return {};
    return juce::dsp::AudioBlock<float> (buffer).getSubsetChannelBlock (sidechainFirstChannel,
                                                                        stereoChannels);
}

// A host that stops reporting positions keeps the engine on the last one it reported.
void AudioProcessor::updatePosition()
{
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            lastPosition = *position;
}

void AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = getState().createXml())
        StateBlob::write (*xml, destData);
}

// The blob comes from the host's project file: hostile until the reader has checked it.
void AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0)
        return;
    const auto xml = xml::XmlReader::parseBinary (data, static_cast<std::size_t> (sizeInBytes));
    if (xml == nullptr || !xml::ExactName::matches (*xml, StateIds::state.toString()))
        return;

    const auto state = juce::ValueTree::fromXml (*xml);
    setState (state);
    restoreAttributes (state);
}

bool AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}
} // namespace ql
