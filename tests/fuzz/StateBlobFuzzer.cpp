// Saved states as a host hands them to the plug-in (the framework's binary wrapper around the
// "State" XML), and, with text allowed, a host's own saved state around it, whose elements carry
// the plug-in's blob as encoded text (what the render tool's reader of state files takes, which
// runs here too). What the reader accepts of a plug-in state then goes through the reader of the
// parameter sets it holds: the live parameters, and the editor's second set.

#include "AcceptedTreeCheck.h"
#include "ql/presets/StoredParameterSet.h"
#include "ql/xml/XmlReader.h"
#include "tools/nimbra-render/SavedStateReader.h"

#include <cstdlib>

namespace
{
// By exact name: the framework's lookup ignores case, and asserts where only the case differs.
const juce::XmlElement* childNamed (const juce::XmlElement* parent, const juce::String& name)
{
    if (parent != nullptr)
        for (const auto* child : parent->getChildIterator())
            if (!child->isTextElement() && child->getTagName() == name)
                return child;
    return nullptr;
}

void readParameterSets (const juce::XmlElement& state)
{
    if (const auto* parameters = childNamed (&state, "Parameters"))
        ql::StoredParameterSet::read (*parameters);
    const auto* set = childNamed (childNamed (childNamed (&state, "Serialized"), "ABCompare"), "Parameters");
    if (set == nullptr)
        return;
    // What the plug-in accepts, it writes back as it read it.
    if (const auto values = ql::StoredParameterSet::read (*set))
        if (ql::StoredParameterSet::read (*ql::StoredParameterSet::write (*values, "Parameters")) != values)
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    constexpr ql::xml::XmlLimits pluginState;
    if (const auto tree = ql::xml::XmlReader::parseBinary (data, size, pluginState))
    {
        AcceptedTreeCheck::run (*tree, pluginState);
        readParameterSets (*tree);
    }

    ql::xml::XmlLimits hostState;
    hostState.allowText = true;
    if (const auto tree = ql::xml::XmlReader::parseBinary (data, size, hostState))
        AcceptedTreeCheck::run (*tree, hostState);

    if (const auto reading = SavedStateReader::read (data, size); reading.state != nullptr)
        AcceptedTreeCheck::run (*reading.state, SavedStateReader::pluginStateLimits);
    return 0;
}
