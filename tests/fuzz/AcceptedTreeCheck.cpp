#include "AcceptedTreeCheck.h"

#include "ql/xml/XmlReader.h"

#include <cstdlib>
#include <iostream>
#include <vector>

namespace
{
[[noreturn]] void fail (const char* what, const juce::String& text)
{
    std::cerr << "AcceptedTreeCheck: " << what << "\n" << text.substring (0, 2000) << std::endl;
    std::abort();
}

// Numbers as parameters and settings read them, and binary properties as a value tree decodes them.
// Text (which the framework keeps as an attribute of a nameless element) is no value: nothing
// reads a number from it.
void convertValues (const juce::XmlElement& tree)
{
    std::vector<const juce::XmlElement*> pending { &tree };
    while (!pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();
        for (int i = 0; i < (element->isTextElement() ? 0 : element->getNumAttributes()); ++i)
        {
            const auto& value = element->getAttributeValue (i);
            [[maybe_unused]] volatile auto asDouble = value.getDoubleValue();
            [[maybe_unused]] volatile auto asInt = value.getIntValue();
            if (element->getAttributeName (i).startsWith ("base64:"))
            {
                juce::MemoryBlock binary;
                if (binary.fromBase64Encoding (value) &&
                    binary.getSize() > static_cast<std::size_t> (value.getNumBytesAsUTF8()))
                    fail ("a binary property decodes to more bytes than its text", value);
            }
        }
        for (const auto* child : element->getChildIterator())
            pending.push_back (child);
    }
}
} // namespace

void AcceptedTreeCheck::run (const juce::XmlElement& tree, const ql::xml::XmlLimits& limits)
{
    convertValues (tree);

    const auto written = tree.toString();
    // Escapes and indentation make the written text longer than what was read.
    auto rereadLimits = limits;
    rereadLimits.maxBytes = std::numeric_limits<std::size_t>::max();
    const auto ours =
        ql::xml::XmlReader::parse (written.toRawUTF8(), written.getNumBytesAsUTF8(), rereadLimits);
    if (ours == nullptr || ours->toString() != written)
        fail ("our reader does not read the written tree back", written);

    const auto framework = juce::parseXML (written);
    if (framework == nullptr || framework->toString() != written)
        fail ("the framework's reader does not read the written tree back", written);
}
