/*
 * Hands a preset file to the XML reader under the preset limits.
 */
#include "ql/presets/PresetFile.h"

#include "ql/xml/XmlReader.h"

namespace ql
{
std::unique_ptr<juce::XmlElement> PresetFile::parse (const juce::File& file)
{
    return xml::XmlReader::parseFile (file, limits);
}
} // namespace ql
