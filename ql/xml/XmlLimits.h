#pragma once

#include <cstddef>

namespace ql::xml
{
// The bounds an untrusted document must stay within before any of it reaches the framework.
// They keep the time and memory a document can cost proportional to its size, and the
// recursion depth of everything that later walks the tree (destruction, writing, conversion
// to a value tree) small. The defaults fit the plug-in's own documents (a few kilobytes, three
// levels deep, a few attributes per element) with a wide margin.
struct XmlLimits
{
    // The document's text, after any container (binary wrapper, text encoding) is removed.
    std::size_t maxBytes = 1 << 20;
    // The root element is at depth 1.
    int maxDepth = 64;
    // Elements and text nodes of the whole document.
    int maxNodes = 1 << 14;
    // The framework adds attributes one by one, searching the element's list each time.
    int maxAttributesPerElement = 256;
    // The plug-in's formats hold elements and attributes only; the framework's value trees
    // cannot hold text, so by default any character data other than white space is refused.
    bool allowText = false;
};
} // namespace ql::xml
