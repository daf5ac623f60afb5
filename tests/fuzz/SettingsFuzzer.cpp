// The settings file: the framework's memory-block text encoding of an XML document.

#include "AcceptedTreeCheck.h"
#include "ql/xml/XmlReader.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    constexpr ql::xml::XmlLimits limits;
    if (const auto tree = ql::xml::XmlReader::parseEncodedText (data, size, limits))
        AcceptedTreeCheck::run (*tree, limits);
    return 0;
}
