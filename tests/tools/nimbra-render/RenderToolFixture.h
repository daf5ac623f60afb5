#pragma once

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <optional>

namespace juce
{
// GoogleTest shows a file's bytes in a failed comparison as their size, not as the object.
inline void PrintTo (const MemoryBlock& bytes, std::ostream* out)
{
    *out << bytes.getSize() << " bytes";
}
} // namespace juce

// Runs nimbra-render as a user would, as a separate process in a private folder, and reads
// and writes the audio files around it through libsndfile.
class RenderToolFixture : public testing::Test
{
protected:
    RenderToolFixture();
    ~RenderToolFixture() override;

    struct Run
    {
        int exitCode;
        juce::String output; // standard output and error together
    };

    struct Audio
    {
        juce::AudioBuffer<float> buffer;
        double sampleRate;
        int format; // libsndfile's container and encoding
    };

    // launcher goes before the tool (a shell that limits it, an env that changes HOME).
    static Run runTool (const juce::StringArray& arguments, const juce::StringArray& launcher = {},
                        const juce::File& executable = tool());
    static juce::File tool();
    static juce::File builtBundle();

    juce::File file (const juce::String& relativePath) const;
    static juce::String path (const juce::File& f) { return f.getFullPathName(); }

    static void writeAudio (const juce::File& target, const juce::AudioBuffer<float>& audio,
                            double sampleRate, int format);
    static Audio readAudio (const juce::File& source);
    static juce::AudioBuffer<float> noise (int numChannels, int numFrames, float level = 0.25f);
    // A file cut to the given fraction of its length, as an interrupted copy leaves it.
    static void truncate (const juce::File& target, double keptFraction);

    // Every file and folder under a folder, hidden ones included, with the bytes of each file.
    using Snapshot = std::map<juce::String, std::optional<juce::MemoryBlock>>;
    static Snapshot snapshot (const juce::File& root);
    static juce::MemoryBlock bytesOf (const juce::File& f);

    const juce::File folder;
};
