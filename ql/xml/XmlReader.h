#pragma once

#include "ql/xml/XmlLimits.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace ql::xml
{
// Turns untrusted bytes (saved states, preset and settings files) into a framework XML tree,
// with expat doing the parsing: every entry point either returns a tree the framework can
// convert, write and read back safely, or nothing.
//
// What a returned tree guarantees, beyond being well-formed UTF-8 XML within the limits:
// - element and attribute names are ASCII XML names, which the framework writes and reads;
// - no document type declaration and so no entity other than the five predefined ones and
//   character references was involved (no expansion, no outside file);
// - an attribute named "base64:..." (a binary value-tree property) declares no more bytes
//   than its text holds, so converting the tree to a value tree cannot over-allocate;
// - no attribute value is a number whose exponent overflows the framework's number parser;
// - unless the limits allow text, it holds elements and attributes only (white space between
//   elements is dropped, as the framework's reader does); where text is allowed, each run of
//   it between two elements is one text node.
//
// Where the framework's reader is more lenient than XML (trailing text after the root,
// undeclared entities, duplicate attributes), the document is refused: no file the plug-in
// writes relies on it. The text of a document ends at its first zero byte, as the
// framework's readers see it.
class XmlReader
{
public:
    // A document in UTF-8, with or without a byte-order mark and an XML declaration (its
    // encoding is ignored: the bytes are always read as UTF-8).
    static std::unique_ptr<juce::XmlElement> parse (const void* utf8, std::size_t numBytes,
                                                    const XmlLimits& limits = {});

    // The framework's binary wrapper (juce::AudioProcessor::copyXmlToBinary): "VC2!", the text's
    // byte count as a little-endian 32-bit integer, the text. As the framework's reader does,
    // a count beyond the data is cut to the data and a count that is zero or negative as a
    // signed integer yields nothing.
    static std::unique_ptr<juce::XmlElement> parseBinary (const void* data, std::size_t numBytes,
                                                          const XmlLimits& limits = {});

    // The framework's memory-block text encoding (juce::MemoryBlock::toBase64Encoding) of a
    // document: the decoded byte count, a ".", then six bits per character.
    static std::unique_ptr<juce::XmlElement> parseEncodedText (const void* ascii, std::size_t numBytes,
                                                               const XmlLimits& limits = {});

    // A file holding a document, read only if it is a regular file within limits.maxBytes.
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, const XmlLimits& limits = {});

    // True when decoding this memory-block text encoding cannot allocate more than its text
    // can fill: the count is plain digits and no larger than the characters after the dot hold.
    static bool isPlausibleEncoding (const char* text, std::size_t numBytes);
    static bool isPlausibleEncoding (const juce::String& text);
};
} // namespace ql::xml
