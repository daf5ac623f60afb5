#include "RenderToolFixture.h"

#include "ql/audio/StateBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <sndfile.h>

#include <functional>

namespace
{
constexpr double rate = 48000.0;
constexpr int shortFrames = 4800;

// A 16-bit PCM WAV written byte by byte, so its header can say anything.
juce::MemoryBlock wavBytes (int numChannels, juce::uint32 sampleRate, juce::uint32 framesClaimed,
                            juce::uint32 framesPresent)
{
    constexpr int bytesPerSample = 2;
    constexpr int fmtChunkBytes = 16;
    constexpr int pcmFormatTag = 1;
    const auto blockAlign = static_cast<juce::uint32> (numChannels * bytesPerSample);
    const auto claimedBytes = framesClaimed * blockAlign;

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (static_cast<int> (4 + 8 + fmtChunkBytes + 8 + claimedBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (fmtChunkBytes);
    out.writeShort (pcmFormatTag);
    out.writeShort (static_cast<short> (numChannels));
    out.writeInt (static_cast<int> (sampleRate));
    out.writeInt (static_cast<int> (sampleRate * blockAlign));
    out.writeShort (static_cast<short> (blockAlign));
    out.writeShort (bytesPerSample * 8);
    out.write ("data", 4);
    out.writeInt (static_cast<int> (claimedBytes));
    for (juce::uint32 i = 0; i < framesPresent * static_cast<juce::uint32> (numChannels); ++i)
        out.writeShort (static_cast<short> ((i * 97) % 2000));
    return out.getMemoryBlock();
}

juce::MemoryBlock blobOf (const juce::String& xml)
{
    juce::MemoryBlock blob;
    ql::StateBlob::write (*juce::parseXML (xml), blob);
    return blob;
}

// What JUCE's VST3 host saves: its own XML around the component's state, base64-encoded.
juce::MemoryBlock hostStateAround (const juce::MemoryBlock& component)
{
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (hostState, result);
    return result;
}

juce::MemoryBlock randomBytes (size_t size)
{
    juce::Random random { 42 };
    juce::MemoryBlock bytes (size);
    random.fillBitsRandomly (bytes.getData(), size);
    return bytes;
}

juce::String presetWithValue (const juce::String& value)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters><PARAM id=\"Density\" value=\"" + value +
           "\"/><PARAM id=\"Pitch\" value=\"0.0\"/></Parameters>\n";
}
} // namespace

class RenderToolRefusal : public RenderToolFixture
{
protected:
    // Each case lays out its own folder and returns the arguments after the input and output.
    struct Case
    {
        const char* name;
        std::function<juce::StringArray (const juce::File& dir)> arrange;
        const char* message;
    };

    static void writeBytes (const juce::File& target, const juce::MemoryBlock& bytes)
    {
        ASSERT_TRUE (target.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    static juce::File goodInput (const juce::File& dir)
    {
        const auto input = dir.getChildFile ("in.wav");
        writeAudio (input, noise (2, shortFrames), rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        return input;
    }

    static juce::StringArray inOut (const juce::File& input, const juce::File& output)
    {
        return { "--in", path (input), "--out", path (output), "--tail", "0" };
    }
};

// Every bad input ends with exit code 2 and a message that names the problem, before
// anything is rendered: the folder holds exactly what it held before, byte for byte.
TEST_F (RenderToolRefusal, RefusesBadInputsAndLeavesEveryFileAsItWas)
{
    const std::vector<Case> cases {
        { "header rate 10 MHz",
          [] (const juce::File& dir)
          {
              writeBytes (dir.getChildFile ("in.wav"), wavBytes (2, 10000000, shortFrames, shortFrames));
              return inOut (dir.getChildFile ("in.wav"), dir.getChildFile ("out.wav"));
          },
          "claims a sample rate of 10000000 Hz" },
        { "header rate 1 Hz",
          [] (const juce::File& dir)
          {
              writeBytes (dir.getChildFile ("in.wav"), wavBytes (1, 1, shortFrames, shortFrames));
              return inOut (dir.getChildFile ("in.wav"), dir.getChildFile ("out.wav"));
          },
          "claims a sample rate of 1 Hz" },
        { "three channels",
          [] (const juce::File& dir)
          {
              writeBytes (dir.getChildFile ("in.wav"), wavBytes (3, 48000, shortFrames, shortFrames));
              return inOut (dir.getChildFile ("in.wav"), dir.getChildFile ("out.wav"));
          },
          "has 3 channels" },
        { "no frames",
          [] (const juce::File& dir)
          {
              writeBytes (dir.getChildFile ("in.wav"), wavBytes (2, 48000, 0, 0));
              return inOut (dir.getChildFile ("in.wav"), dir.getChildFile ("out.wav"));
          },
          "holds no audio" },
        { "WAV data chunk cut short",
          [] (const juce::File& dir)
          {
              writeBytes (dir.getChildFile ("in.wav"), wavBytes (2, 48000, shortFrames, shortFrames / 3));
              return inOut (dir.getChildFile ("in.wav"), dir.getChildFile ("out.wav"));
          },
          "is shorter than its header claims" },
        { "FLAC cut short",
          [] (const juce::File& dir)
          {
              const auto input = dir.getChildFile ("in.flac");
              writeAudio (input, noise (2, shortFrames * 10), rate, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
              truncate (input, 0.5);
              return inOut (input, dir.getChildFile ("out.wav"));
          },
          "is shorter than its header claims" },
        { "AIFF cut short",
          [] (const juce::File& dir)
          {
              const auto input = dir.getChildFile ("in.aiff");
              writeAudio (input, noise (2, shortFrames), rate, SF_FORMAT_AIFF | SF_FORMAT_PCM_24);
              truncate (input, 0.5);
              return inOut (input, dir.getChildFile ("out.wav"));
          },
          "is shorter than its header claims" },
        { "RF64 cut short",
          [] (const juce::File& dir)
          {
              const auto input = dir.getChildFile ("in.rf64");
              writeAudio (input, noise (2, shortFrames), rate, SF_FORMAT_RF64 | SF_FORMAT_FLOAT);
              truncate (input, 0.5);
              return inOut (input, dir.getChildFile ("out.wav"));
          },
          "is shorter than its header claims" },
        { "random bytes as input",
          [] (const juce::File& dir)
          {
              writeBytes (dir.getChildFile ("in.wav"), randomBytes (4000));
              return inOut (dir.getChildFile ("in.wav"), dir.getChildFile ("out.wav"));
          },
          "is not an audio file this tool can read" },
        { "state of random bytes",
          [] (const juce::File& dir)
          {
              writeBytes (dir.getChildFile ("random.state"), randomBytes (256));
              auto args = inOut (goodInput (dir), dir.getChildFile ("out.wav"));
              args.addArray ({ "--state", path (dir.getChildFile ("random.state")) });
              return args;
          },
          "is not a saved Nimbra state" },
        { "preset given as state",
          [] (const juce::File& dir)
          {
              dir.getChildFile ("a.flavor").replaceWithText (presetWithValue ("12.0"));
              auto args = inOut (goodInput (dir), dir.getChildFile ("out.wav"));
              args.addArray ({ "--state", path (dir.getChildFile ("a.flavor")) });
              return args;
          },
          "is a preset, not a saved state; load it with --preset" },
        { "host state holding another plug-in's state",
          [] (const juce::File& dir)
          {
              writeBytes (dir.getChildFile ("other.state"),
                          hostStateAround (blobOf ("<Settings gain=\"1\"/>")));
              auto args = inOut (goodInput (dir), dir.getChildFile ("out.wav"));
              args.addArray ({ "--state", path (dir.getChildFile ("other.state")) });
              return args;
          },
          "holds the state of another plug-in, or a damaged one" },
        { "state whose value is not a number",
          [] (const juce::File& dir)
          {
              writeBytes (dir.getChildFile ("nan.state"),
                          hostStateAround (blobOf ("<State><Parameters><PARAM id=\"Density\" value=\"nan\"/>"
                                                   "</Parameters></State>")));
              auto args = inOut (goodInput (dir), dir.getChildFile ("out.wav"));
              args.addArray ({ "--state", path (dir.getChildFile ("nan.state")) });
              return args;
          },
          "gives \"Density\" the value \"nan\", which is not a finite number" },
        { "preset value infinite",
          [] (const juce::File& dir)
          {
              dir.getChildFile ("inf.flavor").replaceWithText (presetWithValue ("inf"));
              auto args = inOut (goodInput (dir), dir.getChildFile ("out.wav"));
              args.addArray ({ "--preset", path (dir.getChildFile ("inf.flavor")) });
              return args;
          },
          "gives \"Density\" the value \"inf\", which is not a finite number" },
        { "preset value is text",
          [] (const juce::File& dir)
          {
              dir.getChildFile ("text.flavor").replaceWithText (presetWithValue ("twelve"));
              auto args = inOut (goodInput (dir), dir.getChildFile ("out.wav"));
              args.addArray ({ "--preset", path (dir.getChildFile ("text.flavor")) });
              return args;
          },
          "which is not a finite number" },
        { "output is an existing empty folder",
          [] (const juce::File& dir)
          {
              dir.getChildFile ("renders").createDirectory();
              return inOut (goodInput (dir), dir.getChildFile ("renders"));
          },
          "is a folder; --out names the file to write" },
        { "output is the input",
          [] (const juce::File& dir)
          {
              const auto input = goodInput (dir);
              return inOut (input, input);
          },
          "is the input" },
        { "output is a link to the input",
          [] (const juce::File& dir)
          {
              const auto input = goodInput (dir);
              const auto link = dir.getChildFile ("link.wav");
              EXPECT_TRUE (input.createSymbolicLink (link, false));
              return inOut (input, link);
          },
          "is the input" },
        { "output extension the tool cannot write",
          [] (const juce::File& dir) { return inOut (goodInput (dir), dir.getChildFile ("out.mp3")); },
          "cannot write '.mp3' files" },
        { "Opus output at a rate Opus cannot carry",
          [] (const juce::File& dir)
          {
              const auto input = dir.getChildFile ("in.wav");
              writeAudio (input, noise (2, shortFrames), 44100.0, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
              return inOut (input, dir.getChildFile ("out.opus"));
          },
          "Opus only supports sample rates" },
        { "state saved into a missing folder",
          [] (const juce::File& dir)
          {
              auto args = inOut (goodInput (dir), dir.getChildFile ("out.wav"));
              args.addArray ({ "--save-state", path (dir.getChildFile ("missing/after.state")) });
              return args;
          },
          "no folder" },
        { "block longer than hosts use",
          [] (const juce::File& dir)
          {
              auto args = inOut (goodInput (dir), dir.getChildFile ("out.wav"));
              args.addArray ({ "--block", "8193" });
              return args;
          },
          "--block must lie between 1 and 8192" },
        { "seed that is not a 32-bit number",
          [] (const juce::File& dir)
          {
              auto args = inOut (goodInput (dir), dir.getChildFile ("out.wav"));
              args.addArray ({ "--seed", "4294967296" });
              return args;
          },
          "--seed takes a whole number from 0 to 4294967295" },
        { "folder of inputs with a single output",
          [] (const juce::File& dir)
          {
              goodInput (dir);
              return inOut (dir, dir.getChildFile ("out.wav"));
          },
          "is a folder: render it with --out-dir DIR" },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        const auto dir = file (juce::String (testCase.name).replaceCharacter (' ', '_'));
        ASSERT_TRUE (dir.createDirectory());
        const auto arguments = testCase.arrange (dir);
        const auto before = snapshot (dir);

        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 2) << run.output;
        EXPECT_TRUE (run.output.contains (testCase.message)) << run.output;
        EXPECT_EQ (snapshot (dir), before);
    }
}

// A write that fails half-way (here the file-size limit a full disk would impose) leaves the
// previous output exactly as it was and no partial file beside it.
TEST_F (RenderToolRefusal, FailedWriteLeavesThePreviousOutputIntact)
{
    const auto input = file ("in.wav");
    writeAudio (input, noise (2, static_cast<int> (rate)), rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const auto output = file ("out.wav");
    ASSERT_TRUE (output.replaceWithText ("the previous render"));
    const auto before = snapshot (folder);

    // An ignored SIGXFSZ survives exec, so the write fails with an error instead of a signal.
    constexpr auto fileSizeLimitKiB = "64";
    const auto run =
        runTool ({ "--in", path (input), "--out", path (output) },
                 { "/bin/sh", "-c",
                   juce::String ("trap '' XFSZ; ulimit -f ") + fileSizeLimitKiB + "; exec \"$0\" \"$@\"" });

    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("writing " + path (output) + " failed")) << run.output;
    EXPECT_EQ (snapshot (folder), before);
}
