#include "plugin/ParameterLayout.h"

#include "parameters/ParameterTable.h"
#include "plugin/SteppedAudioParameterInt.h"

#include <string_view>

namespace nimbra
{
namespace
{
    constexpr int versionHint = 0;

    // An LV2 host has no text of its own for a value: it lists the labels of a stepped
    // parameter's values, so there the note index reads as its division. Elsewhere the host
    // shows the plain number, as it always has.
    juce::AudioParameterIntAttributes divisionTexts()
    {
        return juce::AudioParameterIntAttributes {}
            .withStringFromValueFunction ([] (int index, int)
                                          { return juce::String (NoteDivisions::divisionFor (index).text); })
            .withValueFromStringFunction (
                [] (const juce::String& text)
                {
                    for (size_t index = 0; index < NoteDivisions::table.size(); ++index)
                        if (text.trim() == NoteDivisions::table[index].text)
                            return static_cast<int> (index);
                    return text.getIntValue();
                });
    }

    std::unique_ptr<juce::RangedAudioParameter>
    createParameter (const ParameterTable::Entry& entry, juce::AudioProcessor::WrapperType wrapperType)
    {
        const juce::ParameterID parameterId { entry.id, versionHint };
        switch (entry.kind)
        {
            case ParameterTable::Kind::integer:
            {
                const auto labelled = wrapperType == juce::AudioProcessor::wrapperType_LV2 &&
                                      std::string_view (entry.id) == ParameterIds::delayBpm;
                return std::make_unique<SteppedAudioParameterInt> (
                    parameterId, entry.name, juce::roundToInt (entry.min), juce::roundToInt (entry.max),
                    juce::roundToInt (entry.defaultValue),
                    labelled ? divisionTexts() : juce::AudioParameterIntAttributes {});
            }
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

juce::AudioProcessorValueTreeState::ParameterLayout
createParameterLayout (juce::AudioProcessor::WrapperType wrapperType)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& entry : ParameterTable::entries)
        layout.add (createParameter (entry, wrapperType));
    return layout;
}
} // namespace nimbra
