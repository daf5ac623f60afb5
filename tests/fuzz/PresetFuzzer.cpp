// Preset files: a whole XML document as it lies on disk.

#include "AcceptedTreeCheck.h"
#include "ql/xml/XmlReader.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    constexpr ql::xml::XmlLimits limits;
    if (const auto tree = ql::xml::XmlReader::parse (data, size, limits))
        AcceptedTreeCheck::run (*tree, limits);
    return 0;
}
