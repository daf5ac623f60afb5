/*
 * Finds child elements by case-sensitive tag comparison, walking the children in document order;
 * text nodes never match.
 */
#include "ql/xml/ExactName.h"

namespace ql::xml
{
bool ExactName::matches (const juce::XmlElement& element, const juce::String& name)
{
    return !element.isTextElement() && element.getTagName() == name;
}

const juce::XmlElement* ExactName::child (const juce::XmlElement& parent, const juce::String& name)
{
    // Stops at the first match, so any later children with the same name are ignored.
    for (const auto* candidate : parent.getChildIterator())
        if (matches (*candidate, name))
            return candidate;
    return nullptr;
}

std::vector<const juce::XmlElement*> ExactName::children (const juce::XmlElement& parent, const juce::String& name)
{
    std::vector<const juce::XmlElement*> found;
    for (const auto* candidate : parent.getChildIterator())
        if (matches (*candidate, name))
            found.push_back (candidate);
    return found;
}
} // namespace ql::xml
