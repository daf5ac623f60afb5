#pragma once

#include "RenderSource.h"
#include "SoundFileHandle.h"
#include "ToolError.h"

#include <vector>

// An input file read through libsndfile (WAV, W64, RF64, AIFF, FLAC, Ogg Vorbis and Opus;
// 8 to 32-bit integer, 32 and 64-bit float), block by block. Everything its header says is
// checked when it is opened, before anything is rendered or allocated for it.
class SoundFileReader : public RenderSource
{
public:
    // Throws ToolError (exit code 2) for a file that is not audio, has an implausible sample
    // rate, more than two channels or no frames, or is shorter than its header claims.
    explicit SoundFileReader (const juce::File& file);

    int getNumChannels() const override { return info.channels; }
    double getSampleRate() const override { return static_cast<double> (info.samplerate); }
    juce::int64 getLengthInFrames() const override { return info.frames; }
    int read (juce::AudioBuffer<float>& destination, int numFrames) override;

    // The extensions of the files it reads, as a wildcard list for a folder search.
    static constexpr const char* fileWildcards =
        "*.wav;*.wave;*.w64;*.rf64;*.aif;*.aiff;*.aifc;*.flac;*.ogg;*.oga;*.opus";

private:
    [[noreturn]] void refuse (const juce::String& problem) const;
    void checkHeader();
    void checkLastFrameIsThere();

    const juce::String name;
    SF_INFO info {};
    SoundFileHandle handle;
    std::vector<float> interleaved;
    juce::int64 position = 0;
};
