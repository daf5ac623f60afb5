/*
 * Reads command-line values for plug-in parameters according to their kind. Switches take words or
 * 0/1, whole-number parameters take whole numbers, and the rest take any strict number. Every
 * value is then checked against the entry's min and max. Units and ranges are also supplied for
 * listing. entryFor and valueFrom throw badInput with the option name in the message; rangeOf and
 * unitOf only read the entry.
 */
#include "ParameterText.h"

#include "StrictNumber.h"
#include "ToolError.h"

#include <string_view>

namespace ParameterText
{
namespace
{
    namespace id = ParameterIds;

    [[noreturn]] void badInput (const juce::String& message)
    {
        throw ToolError { ToolError::badInput, message };
    }

    std::optional<float> parse (const ParameterTable::Entry& entry, const juce::String& text)
    {
        // Switch words are compared after trimming and lower-casing, so " ON " is accepted, while
        // a number such as 0.5 is not.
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
        // A fractional value such as 2.5 for a whole-number parameter is refused rather than
        // rounded.
        if (entry.kind == ParameterTable::Kind::integer && *number != std::floor (*number))
            return std::nullopt;
        // The value is parsed as a double and narrowed to float only after the whole-number check.
        return static_cast<float> (*number);
    }

    juce::String divisionsText()
    {
        juce::String text { "note division: 0 = " };
        // Built from the first and last entries of the division table, with the highest index
        // between them.
        text << NoteDivisions::table.front().text << " ... " << NoteDivisions::maxIndex << " = "
             << NoteDivisions::table.back().text;
        return text;
    }
} // namespace

const ParameterTable::Entry& entryFor (const juce::String& parameterId, const juce::String& option)
{
    const auto* entry = ParameterTable::find (parameterId.toStdString());
    if (entry == nullptr)
        badInput (option + ": unknown parameter ID '" + parameterId + "' (see --list-params)");
    return *entry;
}

float valueFrom (const ParameterTable::Entry& entry, const juce::String& text, const juce::String& option)
{
    const auto value = parse (entry, text);
    if (!value.has_value())
        badInput (option + ": '" + text + "' is not a valid value for " + entry.id);
    // The bounds are inclusive, so min and max themselves are accepted.
    if (*value < entry.min || *value > entry.max)
        badInput (option + ": " + entry.id + " takes values from " + juce::String (entry.min) + " to " +
                  juce::String (entry.max) + ", not " + text.trim());
    return *value;
}

juce::NormalisableRange<float> rangeOf (const ParameterTable::Entry& entry)
{
    // The entry's skew shapes the 0..1 mapping, so it is a straight line only when the skew is 1.
    return { entry.min, entry.max, entry.step, entry.skew };
}

juce::String unitOf (const ParameterTable::Entry& entry)
{
    const std::string_view parameter { entry.id };
    // Switches are checked first, so a boolean entry shows on/off whatever its ID.
    if (entry.kind == ParameterTable::Kind::boolean)
        return "on/off";
    if (parameter == id::delayBpm)
        return divisionsText();
    if (parameter == id::density)
        return "voices";
    if (parameter == id::delay)
        return "s";
    if (parameter == id::length)
        return "x delay";
    if (parameter == id::pitch)
        return "semitones";
    if (parameter == id::hiPassFreq || parameter == id::loPassFreq)
        return "Hz";
    if (parameter == id::inputGain || parameter == id::outputGain)
        return "dB";
    // Any other ID falls back to "-".
    return "-";
}
} // namespace ParameterText
