/*
 * Maps output file extensions to libsndfile format codes through a fixed table. A lookup compares
 * the lower-cased extension with each entry in order. The same table supplies the list of accepted
 * extensions in the error message and the lines of the usage text.
 */
#include "OutputFormat.h"

#include "ToolError.h"

#include <sndfile.h>

#include <array>

namespace
{
// Uncompressed containers get 32-bit float, which keeps everything the plug-in produces,
// levels above full scale included; FLAC holds at most 24-bit integers.
constexpr std::array formats {
    OutputFormat { ".wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "WAV, 32-bit float" },
    OutputFormat { ".w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT, "Sony Wave64, 32-bit float" },
    OutputFormat { ".rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, "RF64, 32-bit float" },
    OutputFormat { ".aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "AIFF-C, 32-bit float" },
    OutputFormat { ".aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "AIFF-C, 32-bit float" },
    OutputFormat { ".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "FLAC, 24-bit (up to 655350 Hz)" },
    OutputFormat { ".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Ogg Vorbis" },
    OutputFormat { ".opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, "Ogg Opus (8, 12, 16, 24 or 48 kHz only)" },
};
} // namespace

const OutputFormat* OutputFormat::forFile (const juce::File& file)
{
    // Lower-casing lets OUT.WAV match; a file without an extension gives an empty string, which
    // matches nothing.
    const auto extension = file.getFileExtension().toLowerCase();
    for (const auto& format : formats)
        if (extension == format.extension)
            return &format;
    return nullptr;
}

const OutputFormat& OutputFormat::requireFor (const juce::File& file)
{
    if (const auto* format = forFile (file))
        return *format;

    juce::StringArray extensions;
    for (const auto& format : formats)
        extensions.add (format.extension);
    // For out.mp3 the message reads "cannot write '.mp3' files (out.mp3); the output extension
    // must be one of .wav .w64 ..." with every table extension listed.
    throw ToolError { ToolError::badInput,
                      "cannot write '" + file.getFileExtension() + "' files (" + file.getFileName() +
                          "); the output extension must be one of " + extensions.joinIntoString (" ") };
}

juce::String OutputFormat::describeAll()
{
    juce::String text;
    for (const auto& format : formats)
        text << "  " << juce::String (format.extension).paddedRight (' ', 7) << format.description << "\n";
    return text;
}
