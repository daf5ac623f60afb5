/*
 * Checks that nimbra-render refuses bad input, and survives failure, without changing what is
 * already on disk. A table of cases each builds its own subfolder from WAV bytes with lying
 * headers, truncated files, random bytes, crafted states and presets, or bad options. Each run
 * must exit with 2, print a given message and leave a snapshot of its folder unchanged. Two more
 * tests force a write to fail under a shell file-size limit and interrupt the tool with INT or
 * TERM at chosen moments, checking exit codes, timing and the previous output. A last test feeds
 * hostile documents straight to SavedStateReader and bounds the time each read takes.
 */
#include "RenderToolFixture.h"
#include "SavedStateReader.h"

#include "ql/audio/StateBlob.h"
#include "tests/support/HostileXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace
{
constexpr double rate = 48000.0;
// 4800 frames at 48 kHz is a tenth of a second of audio.
constexpr int shortFrames = 4800;

// A 16-bit PCM WAV written byte by byte, so its header can say anything.
juce::MemoryBlock wavBytes (int numChannels, juce::uint32 sampleRate, juce::uint32 framesClaimed,
                            juce::uint32 framesPresent)
{
    constexpr int bytesPerSample = 2;
    constexpr int fmtChunkBytes = 16;
    constexpr int pcmFormatTag = 1;
    const auto blockAlign = static_cast<juce::uint32> (numChannels * bytesPerSample);
    // Only framesClaimed sets the header's sizes, while framesPresent sets how many samples
    // actually follow. Claiming 4800 frames while writing 1600 gives a file shorter than its
    // header says; in stereo blockAlign is 4, so 4800 frames claim 19200 bytes.
    const auto claimedBytes = framesClaimed * blockAlign;

    juce::MemoryOutputStream out;
    // JUCE's writeInt and writeShort write little-endian, the byte order RIFF uses.
    out.write ("RIFF", 4);
    // The RIFF size counts everything after its own eight bytes: "WAVE" (4), the fmt chunk header
    // (8) and body (16), and the data header (8) plus the data. For 19200 data bytes that gives
    // 19236.
    out.writeInt (static_cast<int> (4 + 8 + fmtChunkBytes + 8 + claimedBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (fmtChunkBytes);
    out.writeShort (pcmFormatTag);
    out.writeShort (static_cast<short> (numChannels));
    out.writeInt (static_cast<int> (sampleRate));
    // Byte rate is sample rate times block alignment, for example 48000 × 4 = 192000 for 16-bit
    // stereo.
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
    // The parse result is dereferenced directly, so the text given must be well-formed XML.
    ql::StateBlob::write (*juce::parseXML (xml), blob);
    return blob;
}

// What JUCE's VST3 host saves: its own XML around the component's state, base64-encoded.
juce::MemoryBlock hostStateAround (const juce::MemoryBlock& component)
{
    juce::XmlElement hostState ("VST3PluginState");
    // The component's bytes go in as base64 text inside IComponent, and copyXmlToBinary then wraps
    // the whole element in JUCE's binary XML form.
    hostState.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (hostState, result);
    return result;
}

juce::MemoryBlock randomBytes (size_t size)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    juce::Random random { 42 };
    juce::MemoryBlock bytes (size);
    random.fillBitsRandomly (bytes.getData(), size);
    return bytes;
}

juce::String presetWithValue (const juce::String& value)
{
    // Only Density takes the given text while Pitch stays a plain 0.0, so a refusal can only come
    // from that one value.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters><PARAM id=\"Density\" value=\"" + value +
           "\"/><PARAM id=\"Pitch\" value=\"0.0\"/></Parameters>\n";
}
} // namespace

// Adds helpers that lay out inputs in a case folder and build the tool's command line. They are
// static so the capture-less lambdas of the case table can call them.
class RenderToolRefusal : public RenderToolFixture
{
protected:
    // Each case lays out its own folder and returns the command line to run there.
    struct Case
    {
        // Shown in failure traces and, with spaces turned into underscores, used as the case's
        // folder name.
        const char* name;
        // Runs before the "before" snapshot is taken, so the files it creates are part of what the
        // tool must leave untouched.
        std::function<juce::StringArray (const juce::File& dir)> arrange;
        // Must appear as a substring somewhere in the tool's combined output.
        const char* message;
    };

    static juce::File place (const juce::File& dir, const char* name, const juce::MemoryBlock& bytes)
    {
        const auto placed = dir.getChildFile (name);
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros can only be used in
        // functions that return void.
        EXPECT_TRUE (placed.replaceWithData (bytes.getData(), bytes.getSize()));
        return placed;
    }

    static juce::File placeText (const juce::File& dir, const char* name, const juce::String& text)
    {
        return place (dir, name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    static juce::File placeAudio (const juce::File& dir, const char* name, int format,
                                  double sampleRate = rate, int numFrames = shortFrames)
    {
        const auto placed = dir.getChildFile (name);
        // Always stereo noise; the format bits choose the container and encoding.
        writeAudio (placed, noise (2, numFrames), sampleRate, format);
        return placed;
    }

    static juce::File goodInput (const juce::File& dir)
    {
        // A 16-bit stereo WAV at 48 kHz of 4800 frames, so each case that uses it is refused only
        // for its other problem.
        return placeAudio (dir, "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    }

    static juce::File cutShort (const juce::File& target)
    {
        // Halves the file in place, so its header still claims every frame while half of its bytes
        // are gone.
        truncate (target, 0.5);
        return target;
    }

    // A render of the input into out.wav beside it (or into output), then the extra options.
    static juce::StringArray render (const juce::File& input, const juce::StringArray& extra = {},
                                     const juce::File& output = {})
    {
        // A default-constructed File means "no output given", and then the target is out.wav
        // beside the input: dir/in.wav renders to dir/out.wav.
        const auto target = output == juce::File() ? input.getSiblingFile ("out.wav") : output;
        juce::StringArray arguments { "--in", path (input), "--out", path (target), "--tail", "0" };
        arguments.addArray (extra);
        return arguments;
    }
};

// Every bad input ends with exit code 2 and a message that names the problem, before
// anything is rendered: the folder holds exactly what it held before, byte for byte.
TEST_F (RenderToolRefusal, RefusesBadInputsAndLeavesEveryFileAsItWas)
{
    using Dir = const juce::File&;
    constexpr auto pcm16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const std::vector<Case> cases {
        { "header rate 10 MHz",
          [] (Dir dir)
          { return render (place (dir, "in.wav", wavBytes (2, 10000000, shortFrames, shortFrames))); },
          "claims a sample rate of 10000000 Hz" },
        { "header rate 1 Hz",
          [] (Dir dir) { return render (place (dir, "in.wav", wavBytes (1, 1, shortFrames, shortFrames))); },
          "claims a sample rate of 1 Hz" },
        { "three channels",
          [] (Dir dir)
          { return render (place (dir, "in.wav", wavBytes (3, 48000, shortFrames, shortFrames))); },
          "has 3 channels" },
        { "no frames", [] (Dir dir) { return render (place (dir, "in.wav", wavBytes (2, 48000, 0, 0))); },
          "holds no audio" },
        { "WAV data chunk cut short",
          [] (Dir dir)
          { return render (place (dir, "in.wav", wavBytes (2, 48000, shortFrames, shortFrames / 3))); },
          "is shorter than its header claims" },
        { "FLAC cut short",
          [] (Dir dir)
          {
              return render (cutShort (
                  placeAudio (dir, "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, rate, 10 * shortFrames)));
          },
          "is shorter than its header claims" },
        { "AIFF cut short",
          [] (Dir dir)
          { return render (cutShort (placeAudio (dir, "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24))); },
          "is shorter than its header claims" },
        { "RF64 cut short",
          [] (Dir dir)
          { return render (cutShort (placeAudio (dir, "in.rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT))); },
          "is shorter than its header claims" },
        { "random bytes as input",
          [] (Dir dir) { return render (place (dir, "in.wav", randomBytes (4000))); },
          "is not an audio file this tool can read" },
        { "state of random bytes",
          [] (Dir dir) {
              return render (goodInput (dir),
                             { "--state", path (place (dir, "random.state", randomBytes (256))) });
          },
          "is not a saved Nimbra state" },
        { "preset given as state",
          [] (Dir dir)
          {
              return render (goodInput (dir),
                             { "--state", path (placeText (dir, "a.flavor", presetWithValue ("12.0"))) });
          },
          "is a preset, not a saved state; load it with --preset" },
        { "state nested far deeper than any reader's stack",
          [] (Dir dir)
          {
              // Uses the first of HostileXml's state blobs whose description starts with
              // "nesting".
              const auto blobs = nimbra::test::HostileXml::stateBlobs();
              const auto deepest =
                  std::find_if (blobs.begin(), blobs.end(),
                                [] (const auto& blob) { return blob.description.starts_with ("nesting"); });
              EXPECT_NE (deepest, blobs.end());
              const auto deep =
                  place (dir, "deep.state", juce::MemoryBlock (deepest->bytes.data(), deepest->bytes.size()));
              return render (goodInput (dir), { "--state", path (deep) });
          },
          "is not a saved Nimbra state" },
        { "host state holding another plug-in's state",
          [] (Dir dir)
          {
              // The envelope is a proper host save; only the component inside holds a Settings
              // element instead of this plug-in's state.
              const auto other =
                  place (dir, "other.state", hostStateAround (blobOf ("<Settings gain=\"1\"/>")));
              return render (goodInput (dir), { "--state", path (other) });
          },
          "holds the state of another plug-in, or a damaged one" },
        { "state whose value is not a number",
          [] (Dir dir)
          {
              // Wrapped as a host would save it, so the reader gets through the envelope and
              // reaches Density's value "nan".
              const auto nan =
                  place (dir, "nan.state",
                         hostStateAround (blobOf ("<State><Parameters><PARAM id=\"Density\" value=\"nan\"/>"
                                                  "</Parameters></State>")));
              return render (goodInput (dir), { "--state", path (nan) });
          },
          "gives \"Density\" the value \"nan\", which is not a finite number" },
        { "preset value infinite",
          [] (Dir dir)
          {
              return render (goodInput (dir),
                             { "--preset", path (placeText (dir, "inf.flavor", presetWithValue ("inf"))) });
          },
          "gives \"Density\" the value \"inf\", which is not a finite number" },
        { "preset value is text",
          [] (Dir dir)
          {
              return render (goodInput (dir), { "--preset", path (placeText (dir, "text.flavor",
                                                                             presetWithValue ("twelve"))) });
          },
          "which is not a finite number" },
        { "output is an existing empty folder",
          [] (Dir dir)
          {
              // The folder is made before the snapshot, so after the refusal it must still exist
              // and still be empty.
              EXPECT_TRUE (dir.getChildFile ("renders").createDirectory());
              return render (goodInput (dir), {}, dir.getChildFile ("renders"));
          },
          "is a folder; --out names the file to write" },
        { "output is the input",
          [] (Dir dir)
          {
              const auto input = goodInput (dir);
              return render (input, {}, input);
          },
          "is the input" },
        { "output is a link to the input",
          [] (Dir dir)
          {
              const auto input = goodInput (dir);
              // Makes link.wav a symbolic link to in.wav, so the output path differs from the
              // input's as text while naming the same file.
              EXPECT_TRUE (input.createSymbolicLink (dir.getChildFile ("link.wav"), false));
              return render (input, {}, dir.getChildFile ("link.wav"));
          },
          "is the input" },
        { "output extension the tool cannot write",
          [] (Dir dir) { return render (goodInput (dir), {}, dir.getChildFile ("out.mp3")); },
          "cannot write '.mp3' files" },
        { "Opus output at a rate Opus cannot carry",
          [] (Dir dir)
          { return render (placeAudio (dir, "in.wav", pcm16, 44100.0), {}, dir.getChildFile ("out.opus")); },
          "Opus only supports sample rates" },
        { "state saved into a missing folder",
          [] (Dir dir) {
              return render (goodInput (dir),
                             { "--save-state", path (dir.getChildFile ("missing/a.state")) });
          },
          "no folder" },
        { "block longer than hosts use",
          [] (Dir dir) {
              return render (goodInput (dir), { "--block", "8193" });
          },
          "--block must lie between 1 and 8192" },
        { "fractional sample rate",
          [] (Dir dir) {
              return render (goodInput (dir), { "--sample-rate", "44100.5" });
          },
          "--sample-rate needs a whole number of hertz" },
        { "seed that is not a 32-bit number",
          [] (Dir dir) {
              return render (goodInput (dir), { "--seed", "4294967296" });
          },
          "--seed takes a whole number from 0 to 4294967295" },
        { "mix kept without a preset", [] (Dir dir) { return render (goodInput (dir), { "--keep-mix" }); },
          "--keep-mix keeps Dry-Wet through a preset: give --preset FILE" },
        { "--set with an unknown ID",
          [] (Dir dir) {
              return render (goodInput (dir), { "--set", "Densty=12" });
          },
          "--set: unknown parameter ID 'Densty'" },
        { "--set outside the range",
          [] (Dir dir) {
              return render (goodInput (dir), { "--set", "Density=500" });
          },
          "Density takes values from 1 to 128, not 500" },
        { "--automate with an unknown ID",
          [] (Dir dir) {
              return render (goodInput (dir), { "--automate", "Dry Wet=0:0.5" });
          },
          "--automate: unknown parameter ID 'Dry Wet'" },
        { "--automate with times that do not increase",
          [] (Dir dir) {
              return render (goodInput (dir), { "--automate", "Pitch=0:0,2:5,2:7" });
          },
          "Pitch's times must increase: 2 follows 2" },
        { "--automate with a negative time",
          [] (Dir dir) {
              return render (goodInput (dir), { "--automate", "Pitch=-1:0,2:5" });
          },
          "Pitch has a negative time, -1" },
        { "--automate with a time that is not a number",
          [] (Dir dir) {
              return render (goodInput (dir), { "--automate", "Pitch=0:0,soon:5" });
          },
          "'soon' is not a time in seconds (Pitch)" },
        { "--automate outside the range",
          [] (Dir dir) {
              return render (goodInput (dir), { "--automate", "Lo-Pass Freq=0:22000,1:5" });
          },
          "Lo-Pass Freq takes values from 10 to 22000, not 5" },
        { "--automate with a value that is not a number",
          [] (Dir dir) {
              return render (goodInput (dir), { "--automate", "Density=0:12,1:many" });
          },
          "--automate: 'many' is not a valid value for Density" },
        { "--automate and --set for one ID",
          [] (Dir dir) {
              return render (goodInput (dir), { "--set", "Dry-Wet=0.5", "--automate", "Dry-Wet=0:0,1:1" });
          },
          "Dry-Wet is given to both --set and --automate" },
        { "--automate twice for one ID",
          [] (Dir dir) {
              return render (goodInput (dir), { "--automate", "Pan=0:0", "--automate", "Pan=1:1" });
          },
          "Pan is automated twice" },
        { "folder of inputs with a single output",
          [] (Dir dir)
          {
              // A valid input inside the folder makes it a folder of inputs rather than an empty
              // one, and the folder itself is passed as --in.
              goodInput (dir);
              return render (dir, {}, dir.getChildFile ("out.wav"));
          },
          "is a folder: render it with --out-dir DIR" },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        // Each case gets its own folder, for example "no frames" becomes no_frames, so no case
        // sees another's files.
        const auto dir = file (juce::String (testCase.name).replaceCharacter (' ', '_'));
        ASSERT_TRUE (dir.createDirectory());
        const auto arguments = testCase.arrange (dir);
        // Taken after arrange, so the comparison covers the case's own inputs as well.
        const auto before = snapshot (dir);

        const auto run = runTool (arguments);
        // Exit code 2 is a refusal, as distinct from the 1 the write-failure test expects.
        EXPECT_EQ (run.exitCode, 2) << run.output;
        EXPECT_TRUE (run.output.contains (testCase.message)) << run.output;
        // Any added, removed or changed entry fails this, a partial out.wav included.
        EXPECT_EQ (snapshot (dir), before);
    }
}

// A write that fails half-way (here the file-size limit a full disk would impose) leaves the
// previous output exactly as it was and no partial file beside it.
TEST_F (RenderToolRefusal, FailedWriteLeavesThePreviousOutputIntact)
{
    const auto input = file ("in.wav");
    // One second of 16-bit stereo noise: 48000 frames × 2 channels × 2 bytes = 192000 bytes of
    // samples.
    writeAudio (input, noise (2, static_cast<int> (rate)), rate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const auto output = file ("out.wav");
    // Text in place of an earlier render; it must survive byte for byte.
    ASSERT_TRUE (output.replaceWithText ("the previous render"));
    const auto before = snapshot (folder);

    // An ignored SIGXFSZ survives exec, so the write fails with an error instead of a signal.
    constexpr auto fileSizeLimitKiB = "64";
    // sh receives the tool's path as $0 and the arguments as $@, and exec replaces the shell with
    // the tool, which inherits the lowered limit.
    const auto run =
        runTool ({ "--in", path (input), "--out", path (output) },
                 { "/bin/sh", "-c",
                   juce::String ("trap '' XFSZ; ulimit -f ") + fileSizeLimitKiB + "; exec \"$0\" \"$@\"" });

    // 1 marks a failed write, as distinct from the 2 of a refusal.
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("writing " + path (output) + " failed")) << run.output;
    // Compares the whole folder, so both a changed out.wav and a left-over partial or temporary
    // file fail the test.
    EXPECT_EQ (snapshot (folder), before);
}

// Ctrl-C or SIGTERM ends the tool within a second with the code a shell reports for the signal,
// whatever it is doing when the signal comes: starting up, loading the plug-in, rendering (once
// the temporary file is there), or waiting for an input that never comes (a pipe nobody writes).
// The previous output stays and the temporary file goes.
TEST_F (RenderToolRefusal, InterruptionEndsTheToolWithinASecondAndLeavesThePreviousOutputIntact)
{
    struct Moment
    {
        const char* signal;
        // What a shell reports for death by a signal is 128 plus the signal's number: 130 for INT
        // (2) and 143 for TERM (15).
        int exitCode;
        const char* when; // a shell command that returns when the signal is to be sent
        // Reads a FIFO that nothing writes, so the tool blocks on its input.
        bool inputFromPipe;
    };
    // Polls every 20 ms, at most 1000 times (about 20 s), until a name containing _temp appears in
    // the working folder, which is when the render has started writing.
    const juce::String renderRunning = "tries=0; while ! ls -a . | grep -q _temp && [ $tries -lt 1000 ]; do "
                                       "sleep 0.02; tries=$((tries + 1)); done";
    // The toRawUTF8 pointers point into renderRunning, which lives until the end of the test, so
    // they stay valid through the loop.
    const Moment moments[] = {
        { "INT", 130, "sleep 0.05", false },
        { "TERM", 143, "sleep 0.3", false },
        { "INT", 130, renderRunning.toRawUTF8(), false },
        { "TERM", 143, renderRunning.toRawUTF8(), false },
        { "TERM", 143, "sleep 0.3", true },
    };
    // 60 seconds of input, which together with Density=128 keeps the render going long enough for
    // the later signals.
    constexpr int inputSeconds = 60;
    // The most voices make the render slow enough (seconds, not tenths) that a fast idle machine
    // is still rendering when the later signals come.
    const juce::StringArray slowRender { "--set", "Density=128" };
    constexpr double secondsAllowed = 1.0;
    // The pipe lies outside the folder compared before and after, since reading it would wait.
    const auto work = file ("work");
    ASSERT_TRUE (work.createDirectory());
    // 60 × 48000 = 2880000 frames of stereo input.
    const auto input = placeAudio (work, "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate,
                                   inputSeconds * static_cast<int> (rate));
    const auto pipe = file ("pipe.wav");
    // mkfifo creates a named pipe that only the owner can read or write (0600); with no writer,
    // opening it for reading blocks.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto output = placeText (work, "out.wav", "the previous render");
    const auto before = snapshot (work);

    for (const auto& c : moments)
    {
        SCOPED_TRACE (juce::String (c.signal) + (c.inputFromPipe ? " reading a pipe, after " : " after ") +
                      c.when);
        // The shell prints how long the tool took from the signal to its end, in milliseconds.
        // A shell starts a background job with SIGINT ignored, which a terminal's Ctrl-C never
        // does; env restores the default, so a signal that comes before the tool has set its
        // handler ends it as it would a user's tool, not depending on how fast it starts.
        const auto script = "cd '" + path (work) + "'; env --default-signal=INT \"$0\" \"$@\" & pid=$!; " +
                            c.when + "; kill -" + c.signal +
                            " $pid; sent=$(date +%s%N); wait $pid; code=$?; "
                            "echo \"ended after $(( ($(date +%s%N) - sent) / 1000000 )) ms\"; exit $code";
        // The script changes into work so renderRunning's ls looks there, and starts the tool in
        // the background. It waits for c.when, sends the signal, measures the time from kill to
        // the tool's end in nanoseconds from date, and exits with the tool's status so runTool
        // sees the signal's code.
        const auto run = runTool (render (c.inputFromPipe ? pipe : input, slowRender, output),
                                  { "/bin/sh", "-c", script });

        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        // At 0.05 s the tool may not yet have set its handler and then ends with the default
        // action, so only the exit code is checked, not the message.
        if (c.when != juce::String ("sleep 0.05"))
        {
            EXPECT_TRUE (run.output.contains ("interrupted; no output was changed")) << run.output;
        }
        // Takes the number after the last "ended after ": "ended after 212 ms" gives 212.
        const auto millis = run.output.fromLastOccurrenceOf ("ended after ", false, false).getIntValue();
        EXPECT_LT (millis, secondsAllowed * 1000.0) << run.output;
        // work must still hold just in.wav and the earlier out.wav, so any _temp file the render
        // left would fail this.
        EXPECT_EQ (snapshot (work), before);
    }
}

// The tool's reader of state files over every hostile document, bare and inside a host's saved
// state: each is refused with a reason, or accepted as a state with parameters, within the time
// its size allows.
TEST (SavedStateReader, RefusesHostileStatesQuickly)
{
    // Bare blobs and host-wrapped states go through the same loop.
    auto cases = nimbra::test::HostileXml::stateBlobs();
    for (auto& hostState : nimbra::test::HostileXml::hostStates())
        cases.push_back (std::move (hostState));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // A steady clock timing only the read itself, so changes to the wall clock cannot skew the
        // measurement.
        const auto start = std::chrono::steady_clock::now();
        const auto reading = SavedStateReader::read (c.bytes.data(), c.bytes.size());
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        // The limit grows with the input's size, as HostileXml's secondsAllowedFor sets it.
        EXPECT_LT (seconds, nimbra::test::HostileXml::secondsAllowedFor (c.bytes.size()));
        // Either result passes: a state that has a Parameters child, or a null state together with
        // a non-empty reason.
        if (reading.state != nullptr)
        {
            EXPECT_NE (reading.state->getChildByName ("Parameters"), nullptr);
        }
        else
        {
            EXPECT_TRUE (reading.problem.isNotEmpty());
        }
    }
}
