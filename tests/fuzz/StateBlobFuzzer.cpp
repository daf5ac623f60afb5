// Saved states as a host hands them to the plug-in (the framework's binary wrapper around the
// "State" XML), and, with text allowed, a host's own saved state around it, whose elements carry
// the plug-in's blob as encoded text. The render tool's reader of state files takes both.

#include "AcceptedTreeCheck.h"
#include "ql/xml/XmlReader.h"
#include "tools/nimbra-render/SavedStateReader.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    constexpr ql::xml::XmlLimits pluginState;
    if (const auto tree = ql::xml::XmlReader::parseBinary (data, size, pluginState))
        AcceptedTreeCheck::run (*tree, pluginState);

    ql::xml::XmlLimits hostState;
    hostState.allowText = true;
    if (const auto tree = ql::xml::XmlReader::parseBinary (data, size, hostState))
        AcceptedTreeCheck::run (*tree, hostState);

    if (const auto reading = SavedStateReader::read (data, size); reading.state != nullptr)
        AcceptedTreeCheck::run (*reading.state, SavedStateReader::pluginStateLimits);
    return 0;
}
