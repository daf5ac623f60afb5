#include "SavedState.h"

#include "ql/xml/BoundedFile.h"
#include "ql/xml/XmlReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// The host decodes the text of each part with the framework's memory-block decoding, which
// trusts the byte count the text declares.
bool partsAreDecodable (const juce::XmlElement& hostState)
{
    for (const auto* part : hostState.getChildIterator())
        if (const auto text = part->getAllSubText();
            text.isNotEmpty() && !ql::xml::XmlReader::isPlausibleEncoding (text))
            return false;
    return true;
}
} // namespace

juce::MemoryBlock SavedState::read (const juce::File& file)
{
    const auto content = ql::xml::BoundedFile::read (file, maxStateBytes);
    if (!content.has_value() || content->isEmpty())
        throw ToolError { ToolError::badInput, "cannot read a state from " + file.getFullPathName() };

    // The host keeps each part of the plug-in's state as encoded text inside its own XML.
    ql::xml::XmlLimits limits;
    limits.maxBytes = maxStateBytes;
    limits.allowText = true;
    const auto hostState = ql::xml::XmlReader::parseBinary (content->getData(), content->getSize(), limits);
    if (hostState == nullptr || !partsAreDecodable (*hostState))
        throw ToolError { ToolError::badInput, file.getFullPathName() + " is not a saved state" };

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*hostState, state);
    return state;
}
