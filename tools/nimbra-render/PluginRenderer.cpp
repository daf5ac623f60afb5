/*
 * Loads one VST3 bundle through JUCE's VST3 format and drives the instance as an offline host.
 * Parameter table entries are matched to the instance's hosted parameters by their host IDs, so
 * --set values and automation reach the plug-in and the listing can show each parameter in its own
 * units. render sets the channel layout, play head and non-realtime mode, and prepares the
 * instance. It then pulls each block from the source, processes it and hands it to the sink, and
 * releases the instance when it leaves, even by an exception.
 */
#include "PluginRenderer.h"

#include "ParameterText.h"
#include "RenderPlayHead.h"
#include "RenderProgress.h"
#include "plugin/HostParameterId.h"

namespace
{
// These are used only to create the instance; render prepares it again with the source's rate and
// the asked block size.
constexpr double initialSampleRate = 48000.0;
constexpr int initialBlockSize = 512;

[[noreturn]] void badInput (const juce::String& message)
{
    throw ToolError { ToolError::badInput, message };
}

} // namespace

PluginRenderer::PluginRenderer (const juce::File& bundle)
{
    if (!bundle.exists())
        badInput ("no plug-in at " + bundle.getFullPathName());

    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, bundle.getFullPathName());
    if (descriptions.isEmpty())
        badInput (bundle.getFullPathName() + " is not a VST3 plug-in this tool can load");

    juce::String error;
    // When a bundle holds several types, the first one found is the one loaded.
    instance =
        format.createInstanceFromDescription (*descriptions[0], initialSampleRate, initialBlockSize, error);
    if (instance == nullptr)
        throw ToolError { ToolError::failure, "could not create the plug-in: " + error };
}

std::vector<PluginRenderer::ParameterValue>
PluginRenderer::resolve (const std::vector<RenderOptions::Setting>& settings)
{
    const juce::String option { "--set" };
    std::vector<ParameterValue> values;
    for (const auto& setting : settings)
    {
        const auto& entry = ParameterText::entryFor (setting.parameterId, option);
        const auto value = ParameterText::valueFrom (entry, setting.valueText, option);
        // Values are checked and converted in the parameter's own units, then stored normalised;
        // with a linear range of 0 to 100, a value of 25 is stored as 0.25.
        values.push_back ({ &entry, ParameterText::rangeOf (entry).convertTo0to1 (value) });
    }
    return values;
}

juce::AudioProcessorParameter* PluginRenderer::hostedParameter (const ParameterTable::Entry& entry) const
{
    // This is a linear search over every parameter on each call; an entry the instance does not
    // expose yields null, and the callers then skip it.
    const auto hostId = juce::String (nimbra::hostParameterId (entry.id));
    for (auto* parameter : instance->getParameters())
        if (const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == hostId)
                return parameter;
    return nullptr;
}

void PluginRenderer::listParameters (std::ostream& out) const
{
    constexpr int maxNameLength = 100;
    constexpr auto noId = "-"; // the wrapper's own bypass, which --set does not reach

    out << "index\tID\tname\tmin\tmax\tunit\tdefault\tvalue\n";
    int index = 0;
    for (const auto* parameter : instance->getParameters())
    {
        if (parameter == nullptr)
            continue;
        juce::String id { noId };
        juce::String unit { noId };
        // A parameter that no table entry maps to keeps the default range of 0 to 1, so its
        // default and current value print as normalised numbers.
        auto range = juce::NormalisableRange<float> {};
        for (const auto& entry : ParameterTable::entries)
            if (hostedParameter (entry) == parameter)
            {
                id = entry.id;
                unit = ParameterText::unitOf (entry);
                range = ParameterText::rangeOf (entry);
            }
        // The index counts only non-null parameters, so it is the position in this listing.
        out << index++ << '\t' << id << '\t' << parameter->getName (maxNameLength) << '\t'
            << juce::String (range.start) << '\t' << juce::String (range.end) << '\t' << unit << '\t'
            << juce::String (range.convertFrom0to1 (parameter->getDefaultValue())) << '\t'
            << juce::String (range.convertFrom0to1 (parameter->getValue())) << '\n';
    }
}

void PluginRenderer::restoreState (const juce::MemoryBlock& state)
{
    instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

juce::MemoryBlock PluginRenderer::saveState() const
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

void PluginRenderer::useChannelCount (int numChannels)
{
    // One channel gives mono and two give stereo; the same set goes on both the main input bus and
    // the main output bus.
    const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    auto layout = instance->getBusesLayout();
    layout.getMainInputChannelSet() = set;
    layout.getMainOutputChannelSet() = set;
    if (!instance->setBusesLayout (layout))
        badInput ("the plug-in does not accept " + juce::String (numChannels) + "-channel audio");
}

void PluginRenderer::applyValues (const std::vector<ParameterValue>& values)
{
    for (const auto& value : values)
        if (auto* parameter = hostedParameter (*value.entry))
            parameter->setValueNotifyingHost (value.normalised);
}

void PluginRenderer::applyAutomation (const std::vector<ParameterAutomation>& automations, double seconds)
{
    for (const auto& automation : automations)
        if (auto* parameter = hostedParameter (automation.getEntry()))
            parameter->setValueNotifyingHost (automation.normalisedAt (seconds));
}

double PluginRenderer::render (RenderSource& source, juce::int64 tailFrames, Timing timing,
                               const std::vector<ParameterValue>& values,
                               const std::vector<ParameterAutomation>& automations, const BlockSink& sink)
{
    const auto numChannels = source.getNumChannels();
    const auto sampleRate = source.getSampleRate();
    useChannelCount (numChannels);
    // The play head goes in before prepareToPlay, and prepareToPlay uses the source's rate, not
    // the rate the instance was created with.
    RenderPlayHead playHead { sampleRate, timing.bpm };
    instance->setPlayHead (&playHead);
    instance->setNonRealtime (true);
    instance->prepareToPlay (sampleRate, timing.blockSize);
    // Also when the sink throws (a failed write): the instance must not keep this play head.
    const juce::ScopeGuard release { [this]
                                     {
                                         instance->releaseResources();
                                         instance->setPlayHead (nullptr);
                                     } };
    applyValues (values);

    const auto sourceFrames = source.getLengthInFrames();
    const auto total = sourceFrames + tailFrames;
    // The scratch buffer holds as many channels as the widest of the source and the plug-in's
    // buses, so the plug-in gets all of its channels while the source and the sink see only the
    // source's.
    juce::AudioBuffer<float> scratch (
        juce::jmax (numChannels, instance->getTotalNumOutputChannels(), instance->getTotalNumInputChannels()),
        timing.blockSize);
    juce::MidiBuffer midi;
    RenderProgress progress { total };

    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::int64 position = 0;
    while (position < total)
    {
        // Blocks are full until the end: with a block size of 512 and 1000 frames in all, the
        // blocks are 512 and then 488 frames long.
        const auto length =
            static_cast<int> (juce::jmin (static_cast<juce::int64> (timing.blockSize), total - position));
        applyAutomation (automations, static_cast<double> (position) / sampleRate);
        scratch.clear();
        juce::AudioBuffer<float> audio (scratch.getArrayOfWritePointers(), numChannels, length);
        // Once the source runs out, the buffer stays cleared, which makes the tail silent; a block
        // that straddles the end reads only the frames that are left.
        if (position < sourceFrames)
            source.read (audio, static_cast<int> (
                                    juce::jmin (static_cast<juce::int64> (length), sourceFrames - position)));

        juce::AudioBuffer<float> block (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), length);
        instance->processBlock (block, midi);
        midi.clear();

        sink (audio);
        position += length;
        playHead.advance (length);
        progress.update (position);
    }
    constexpr double msPerSecond = 1000.0;
    const auto secondsTaken = (juce::Time::getMillisecondCounterHiRes() - start) / msPerSecond;
    progress.finish();
    return secondsTaken;
}
