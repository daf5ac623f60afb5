// Saved states as a host hands them to the plug-in (the framework's binary wrapper around the
// "State" XML), and as the render tool reads a host's saved state, which carries text.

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
