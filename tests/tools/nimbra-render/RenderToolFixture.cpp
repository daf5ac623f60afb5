/*
 * Gives each test a private temporary folder that lasts as long as the fixture. It runs the render
 * tool as a child process with its output captured, and moves audio between JUCE buffers and files
 * through libsndfile. Along the way it converts between JUCE's one-buffer-per-channel layout and
 * the interleaved frames libsndfile reads and writes. noise supplies repeatable input from a fixed
 * seed. truncate damages a file in place, and snapshot records a whole folder tree so a test can
 * compare it byte for byte before and after a run.
 */
#include "RenderToolFixture.h"

#include <sndfile.h>

namespace
{
// Five minutes in milliseconds: long enough for a slow render, yet a tool that hangs still ends
// the test instead of stalling it.
constexpr int processTimeoutMs = 300000;
} // namespace

RenderToolFixture::RenderToolFixture()
    : folder (juce::File::createTempFile ("nimbra-render-test"))
{
    // createTempFile only picks an unused name in the temporary directory without creating
    // anything, so the folder itself is made here and each fixture starts with a fresh, empty
    // folder.
    folder.createDirectory();
}

RenderToolFixture::~RenderToolFixture()
{
    // Removes the folder together with every case subfolder and file the tests put in it.
    folder.deleteRecursively();
}

juce::File RenderToolFixture::tool()
{
    // NIMBRA_RENDER_TOOL is a macro defined outside this file whose text is the tool's path, so
    // the path is fixed when the tests are built.
    return juce::File (NIMBRA_RENDER_TOOL);
}

juce::File RenderToolFixture::builtBundle()
{
    return juce::File (NIMBRA_BUILT_BUNDLE);
}

juce::File RenderToolFixture::file (const juce::String& relativePath) const
{
    return folder.getChildFile (relativePath);
}

RenderToolFixture::Run RenderToolFixture::runTool (const juce::StringArray& arguments,
                                                   const juce::StringArray& launcher,
                                                   const juce::File& executable)
{
    // The command is the launcher's words, then the executable's full path, then the arguments.
    // With launcher {"/bin/sh", "-c", script}, the tool becomes the script's $0 and the arguments
    // its $@; with an empty launcher the tool runs directly.
    auto command = launcher;
    command.add (executable.getFullPathName());
    command.addArray (arguments);

    juce::ChildProcess process;
    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start " + command.joinIntoString (" ") };
    // Output is read to the end before waiting, so a child that fills its pipe cannot block
    // forever against a parent that is only waiting for it.
    const auto output = process.readAllProcessOutput();
    if (!process.waitForProcessToFinish (processTimeoutMs))
    {
        process.kill();
        return { -1, "timed out: " + command.joinIntoString (" ") };
    }
    return { static_cast<int> (process.getExitCode()), output };
}

void RenderToolFixture::writeAudio (const juce::File& target, const juce::AudioBuffer<float>& audio,
                                    double sampleRate, int format)
{
    SF_INFO info {};
    // libsndfile takes a whole-number rate, so 44100.0 becomes 44100.
    info.samplerate = juce::roundToInt (sampleRate);
    info.channels = audio.getNumChannels();
    info.format = format;
    auto* handle = sf_open (target.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    // ASSERT_NE returns from this void function on failure, so nothing below runs with a null
    // handle.
    ASSERT_NE (handle, nullptr) << sf_strerror (nullptr);

    // Frame-major layout: the sample of channel c in frame f goes to f * channels + c, so in
    // stereo frame 3, channel 1 lands at index 7.
    std::vector<float> interleaved (static_cast<size_t> (audio.getNumSamples() * audio.getNumChannels()));
    for (int frame = 0; frame < audio.getNumSamples(); ++frame)
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            interleaved[static_cast<size_t> (frame * audio.getNumChannels() + channel)] =
                audio.getSample (channel, frame);
    // sf_writef_float counts frames, not samples, so it is compared with the frame count.
    EXPECT_EQ (sf_writef_float (handle, interleaved.data(), audio.getNumSamples()), audio.getNumSamples());
    EXPECT_EQ (sf_close (handle), 0);
}

RenderToolFixture::Audio RenderToolFixture::readAudio (const juce::File& source)
{
    SF_INFO info {};
    auto* handle = sf_open (source.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (handle == nullptr)
    {
        ADD_FAILURE() << "cannot read " << source.getFullPathName() << ": " << sf_strerror (nullptr);
        // An empty buffer with rate 0 and format 0 lets the caller go on after the recorded
        // failure.
        return { {}, 0.0, 0 };
    }

    // libsndfile's 64-bit frame count is narrowed to int here.
    const auto frames = static_cast<int> (info.frames);
    std::vector<float> interleaved (static_cast<size_t> (frames * info.channels));
    EXPECT_EQ (sf_readf_float (handle, interleaved.data(), frames), frames);
    sf_close (handle);

    juce::AudioBuffer<float> buffer (info.channels, frames);
    for (int frame = 0; frame < frames; ++frame)
        for (int channel = 0; channel < info.channels; ++channel)
            buffer.setSample (channel, frame,
                              interleaved[static_cast<size_t> (frame * info.channels + channel)]);
    // format carries libsndfile's container and encoding bits as the file states them, so a test
    // can check what the tool wrote.
    return { std::move (buffer), static_cast<double> (info.samplerate), info.format };
}

juce::AudioBuffer<float> RenderToolFixture::noise (int numChannels, int numFrames, float level)
{
    // The fixed seed makes every call with the same arguments return the same samples. Each sample
    // lies in [-level, level), because nextFloat gives [0, 1).
    juce::Random random { 1234 };
    juce::AudioBuffer<float> buffer (numChannels, numFrames);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int frame = 0; frame < numFrames; ++frame)
            buffer.setSample (channel, frame, level * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

void RenderToolFixture::truncate (const juce::File& target, double keptFraction)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    // Keeps the first fraction of the bytes, rounded down: 0.5 of a 10001-byte file leaves 5000.
    bytes.setSize (static_cast<size_t> (static_cast<double> (bytes.getSize()) * keptFraction));
    ASSERT_TRUE (target.replaceWithData (bytes.getData(), bytes.getSize()));
}

juce::MemoryBlock RenderToolFixture::bytesOf (const juce::File& f)
{
    juce::MemoryBlock bytes;
    // The read's result is not checked; the block is returned as loadFileAsData left it.
    f.loadFileAsData (bytes);
    return bytes;
}

RenderToolFixture::Snapshot RenderToolFixture::snapshot (const juce::File& root)
{
    Snapshot entries;
    for (const auto& entry :
         juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& f = entry.getFile();
        // Keys are paths relative to root, so two snapshots of the same folder line up entry by
        // entry. Folders map to nullopt, so a folder and an empty file never compare equal.
        entries[f.getRelativePathFrom (root)] = f.isDirectory() ? std::nullopt : std::optional (bytesOf (f));
    }
    return entries;
}
