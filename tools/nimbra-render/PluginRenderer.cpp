#include "PluginRenderer.h"

#include "RenderPlayHead.h"
#include "RenderProgress.h"
#include "StrictNumber.h"
#include "plugin/HostParameterId.h"

namespace
{
constexpr double initialSampleRate = 48000.0;
constexpr int initialBlockSize = 512;

[[noreturn]] void badInput (const juce::String& message)
{
    throw ToolError { ToolError::badInput, message };
}

std::optional<float> parseValue (const ParameterTable::Entry& entry, const juce::String& text)
{
    if (entry.kind == ParameterTable::Kind::boolean)
    {
        const auto word = text.trim().toLowerCase();
        if (word == "1" || word == "on" || word == "true")
            return 1.0f;
        if (word == "0" || word == "off" || word == "false")
            return 0.0f;
        return std::nullopt;
    }

    const auto number = strictNumber (text);
    if (!number.has_value())
        return std::nullopt;
    if (entry.kind == ParameterTable::Kind::integer && *number != std::floor (*number))
        return std::nullopt;
    return static_cast<float> (*number);
}

juce::NormalisableRange<float> rangeOf (const ParameterTable::Entry& entry)
{
    return { entry.min, entry.max, entry.step, entry.skew };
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
    instance =
        format.createInstanceFromDescription (*descriptions[0], initialSampleRate, initialBlockSize, error);
    if (instance == nullptr)
        throw ToolError { ToolError::failure, "could not create the plug-in: " + error };
}

std::vector<PluginRenderer::ParameterValue>
PluginRenderer::resolve (const std::vector<RenderOptions::Setting>& settings)
{
    std::vector<ParameterValue> values;
    for (const auto& setting : settings)
    {
        const auto* entry = ParameterTable::find (setting.parameterId.toStdString());
        if (entry == nullptr)
            badInput ("unknown parameter ID '" + setting.parameterId + "' (see --list-params)");

        const auto value = parseValue (*entry, setting.valueText);
        if (!value.has_value())
            badInput ("'" + setting.valueText + "' is not a valid value for " + entry->id);
        if (*value < entry->min || *value > entry->max)
            badInput (juce::String (entry->id) + " takes values from " + juce::String (entry->min) + " to " +
                      juce::String (entry->max) + ", not " + setting.valueText);

        values.push_back ({ entry, rangeOf (*entry).convertTo0to1 (*value) });
    }
    return values;
}

juce::AudioProcessorParameter* PluginRenderer::hostedParameter (const ParameterTable::Entry& entry) const
{
    const auto hostId = juce::String (nimbra::hostParameterId (entry.id));
    for (auto* parameter : instance->getParameters())
        if (const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == hostId)
                return parameter;
    return nullptr;
}

float PluginRenderer::plainValue (const ParameterTable::Entry& entry, float normalised)
{
    return rangeOf (entry).convertFrom0to1 (normalised);
}

void PluginRenderer::listParameters (std::ostream& out) const
{
    constexpr int maxNameLength = 100;
    constexpr auto noId = "-"; // the wrapper's own bypass, which --set does not reach

    int index = 0;
    for (const auto* parameter : instance->getParameters())
    {
        if (parameter == nullptr)
            continue;
        juce::String id { noId };
        auto defaultValue = parameter->getDefaultValue();
        auto currentValue = parameter->getValue();
        for (const auto& entry : ParameterTable::entries)
            if (hostedParameter (entry) == parameter)
            {
                id = entry.id;
                defaultValue = plainValue (entry, defaultValue);
                currentValue = plainValue (entry, currentValue);
            }
        out << index++ << '\t' << id << '\t' << parameter->getName (maxNameLength) << '\t'
            << juce::String (defaultValue) << '\t' << juce::String (currentValue) << '\n';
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

double PluginRenderer::render (RenderSource& source, juce::int64 tailFrames, Timing timing,
                               const std::vector<ParameterValue>& values, const BlockSink& sink)
{
    const auto numChannels = source.getNumChannels();
    const auto sampleRate = source.getSampleRate();
    useChannelCount (numChannels);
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
    juce::AudioBuffer<float> scratch (
        juce::jmax (numChannels, instance->getTotalNumOutputChannels(), instance->getTotalNumInputChannels()),
        timing.blockSize);
    juce::MidiBuffer midi;
    RenderProgress progress { total };

    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::int64 position = 0;
    while (position < total)
    {
        const auto length =
            static_cast<int> (juce::jmin (static_cast<juce::int64> (timing.blockSize), total - position));
        scratch.clear();
        juce::AudioBuffer<float> audio (scratch.getArrayOfWritePointers(), numChannels, length);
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
