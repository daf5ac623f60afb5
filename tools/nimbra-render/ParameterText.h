#pragma once

#include "parameters/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <optional>

// How the tool reads and shows parameter values as text: in each parameter's own units, by
// the ID hosts save (`--set`, `--automate`, `--list-params`).
namespace ParameterText
{
// The entry for an ID; throws ToolError (exit code 2) naming an unknown one.
const ParameterTable::Entry& entryFor (const juce::String& parameterId, const juce::String& option);

// A value as --set takes it: a number (a whole one for a whole-number parameter), or for a switch
// on/off/true/false/1/0. Throws ToolError (exit code 2) for anything else or a value outside
// the parameter's range; option names where the text came from.
float valueFrom (const ParameterTable::Entry& entry, const juce::String& text, const juce::String& option);

juce::NormalisableRange<float> rangeOf (const ParameterTable::Entry& entry);

// The unit a value is given in, "-" for a plain number.
juce::String unitOf (const ParameterTable::Entry& entry);
} // namespace ParameterText
