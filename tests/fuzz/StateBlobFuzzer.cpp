// Saved states as a host hands them to the plug-in (the framework's binary wrapper around the
// "State" XML), and, with text allowed, a host's own saved state around it, whose elements carry
// the plug-in's blob as encoded text (what a tool that restores a saved state file reads).

#include "AcceptedTreeCheck.h"
#include "ql/xml/XmlReader.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    constexpr ql::xml::XmlLimits pluginState;
    if (const auto tree = ql::xml::XmlReader::parseBinary (data, size, pluginState))
        AcceptedTreeCheck::run (*tree, pluginState);

    ql::xml::XmlLimits hostState;
    hostState.allowText = true;
    if (const auto tree = ql::xml::XmlReader::parseBinary (data, size, hostState))
        AcceptedTreeCheck::run (*tree, hostState);
    return 0;
}
