#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace ql::xml
{
// Looks elements up by their exact tag name. The framework's lookups (hasTagName,
// getChildByName, getChildWithTagNameIterator) ignore case and assert when a name differs from
// the one asked for only in case, which a document from outside may well do.
class ExactName
{
public:
    static bool matches (const juce::XmlElement& element, const juce::String& name);
    // The first child element with the name, or nullptr.
    static const juce::XmlElement* child (const juce::XmlElement& parent, const juce::String& name);
    static std::vector<const juce::XmlElement*> children (const juce::XmlElement& parent, const juce::String& name);
};
} // namespace ql::xml
