#include "plugin/ParameterLayout.h"

#include "plugin/ParameterTable.h"

namespace nimbra
{
namespace
{
    constexpr int versionHint = 0;

    std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterTable::Entry& entry)
    {
        const juce::ParameterID parameterId { entry.id, versionHint };
        switch (entry.kind)
        {
            case ParameterTable::Kind::integer:
                return std::make_unique<juce::AudioParameterInt> (
                    parameterId, entry.name, juce::roundToInt (entry.min), juce::roundToInt (entry.max),
                    juce::roundToInt (entry.defaultValue));
            case ParameterTable::Kind::boolean:
                return std::make_unique<juce::AudioParameterBool> (parameterId, entry.name,
                                                                   entry.defaultValue != 0.0f);
            case ParameterTable::Kind::floating:
                break;
        }

        // Continuous parameters get interval 0 and skew 1 spelled out: the framework's
        // min/max/default shorthand quantises to steps of 0.01.
        if (entry.step == 0.0f)
            return std::make_unique<juce::AudioParameterFloat> (
                parameterId, entry.name, juce::NormalisableRange<float> { entry.min, entry.max },
                entry.defaultValue);

        return std::make_unique<juce::AudioParameterFloat> (
            parameterId, entry.name,
            juce::NormalisableRange<float> { entry.min, entry.max, entry.step, entry.skew },
            entry.defaultValue);
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& entry : ParameterTable::entries)
        layout.add (createParameter (entry));
    return layout;
}
} // namespace nimbra
