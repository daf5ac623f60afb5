#pragma once

#include <juce_core/juce_core.h>

namespace ql
{
// Names of the saved-state tree and of the shared property and attribute keys.
namespace StateIds
{
    inline const juce::Identifier state { "State" };
    inline const juce::Identifier parameters { "Parameters" };
    inline const juce::Identifier properties { "Properties" };
    inline const juce::Identifier serialized { "Serialized" };
    inline const juce::Identifier attributes { "Attributes" };
    inline const juce::Identifier param { "PARAM" };
    inline const juce::Identifier paramId { "id" };
    inline const juce::Identifier paramValue { "value" };
    inline const juce::Identifier dirty { "dirty" };
    inline const juce::Identifier colour { "colour" };
    inline const juce::Identifier scale { "scale" };
} // namespace StateIds
} // namespace ql
