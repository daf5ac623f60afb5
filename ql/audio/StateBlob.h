#pragma once

#include <juce_core/juce_core.h>

namespace ql
{
// The binary form of a saved plug-in state: "VC2!", the XML text's byte count (32-bit
// little-endian), the text on one line without an XML declaration, and a terminating zero.
// The framework's reader (AudioProcessor::getXmlFromBinary) accepts it.
class StateBlob
{
public:
    static void write (const juce::XmlElement& xml, juce::MemoryBlock& destination);

    static constexpr char magic[] = "VC2!";
};
} // namespace ql
