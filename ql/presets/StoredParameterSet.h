#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace ql
{
// A set of parameter values as a saved state stores it beside the live parameters: one "PARAM"
// element per parameter, with its "id" and its "value" in the parameter's own units, the
// elements a preset or the state's "Parameters" hold. States come from outside, so nothing of a
// stored set is taken on trust; it needs juce_core alone, so the state fuzz target runs exactly
// this code on what the reader accepts.
class StoredParameterSet
{
public:
    struct Value
    {
        juce::String id;
        float value;

        bool operator== (const Value&) const = default;
    };

    // The values in stored order, or nothing when the element is not such a set: a child that is
    // not a "PARAM", an id that is missing, empty or given twice, or a value that is not a finite
    // number as a float (the whole text a decimal number: no words, "nan" or "inf").
    static std::optional<std::vector<Value>> read (const juce::XmlElement& set);

    // The element for the values, tagged tagName.
    static std::unique_ptr<juce::XmlElement> write (const std::vector<Value>& values,
                                                    const juce::String& tagName);
};
} // namespace ql
