#pragma once

#include "Interruption.h"
#include "OutputFormat.h"
#include "SoundFileHandle.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Writes the rendered audio through libsndfile into a hidden temporary file beside the
// target, and moves it into place (one rename) only once every frame is written and the file
// is closed without error. Until then, and whenever anything fails, the target keeps what it
// held before, and the temporary file is removed.
class SoundFileWriter
{
public:
    // Opens the temporary file, so that a folder that is missing or read-only, or a format
    // that cannot hold this sample rate, is refused before anything is rendered.
    // Throws ToolError: exit code 2 for those, 1 when the file cannot be created.
    SoundFileWriter (const juce::File& target, const OutputFormat& format, double sampleRate,
                     int numChannels);

    // Throws ToolError (exit code 1) when the frames cannot be written (a full disk).
    void write (const juce::AudioBuffer<float>& audio, int numFrames);
    // Throws ToolError (exit code 1) when the file cannot be finished or moved into place.
    void commit();

    SoundFileWriter (const SoundFileWriter&) = delete;
    SoundFileWriter& operator= (const SoundFileWriter&) = delete;

private:
    [[noreturn]] void fail (const juce::String& problem) const;

    const juce::File target;
    const juce::TemporaryFile temporary;
    const Interruption::Leftover leftover { temporary.getFile() };
    SoundFileHandle handle;
    std::vector<float> interleaved;
};
