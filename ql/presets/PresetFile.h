#pragma once

#include "ql/xml/XmlLimits.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace ql
{
// The one place a preset file's bytes are read and parsed. Presets come from forums and mail,
// so only a regular file within the bound is read, and only by the reader made for bytes from
// outside. It needs juce_core and that reader alone, so the preset fuzz target runs exactly this
// code.
class PresetFile
{
public:
    // The document the file holds, as written, or nothing when it is not a regular file within
    // limits.maxBytes or not a well-formed document within the limits. The preset library
    // judges its values when it loads it; a reader that judges them itself (the offline renderer
    // refuses a value that is not a number) takes the document from here.
    static std::unique_ptr<juce::XmlElement> parse (const juce::File& file);

    // A preset holds a few dozen parameters in elements and attributes; a megabyte is far beyond one.
    static constexpr xml::XmlLimits limits { .maxBytes = 1 << 20 };
};
} // namespace ql
