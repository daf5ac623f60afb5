#include "RenderToolFixture.h"

#include <sndfile.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int inputFrames = 12000;

int argmax (const juce::AudioBuffer<float>& audio)
{
    const auto* samples = audio.getReadPointer (0);
    return static_cast<int> (std::max_element (samples, samples + audio.getNumSamples(),
                                               [] (float a, float b)
                                               { return std::abs (a) < std::abs (b); }) -
                             samples);
}
} // namespace

using RenderToolAudio = RenderToolFixture;

// With the mix fully dry the plug-in passes its input through unchanged, so whatever the tool
// reads must come out sample for sample, in the format the output's extension names.
TEST_F (RenderToolAudio, DryRenderKeepsEverySampleInEveryFormat)
{
    struct Case
    {
        const char* input;
        int inputFormat;
        int channels;
        const char* output;
        int outputFormat;
    };
    const Case cases[] = {
        { "double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2, "double-out.wav",
          SF_FORMAT_WAV | SF_FORMAT_FLOAT },
        { "pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, "pcm16-out.wav",
          SF_FORMAT_WAV | SF_FORMAT_FLOAT },
        { "pcm8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, "pcm8-out.w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT },
        { "pcm32.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 2, "pcm32-out.aiff",
          SF_FORMAT_AIFF | SF_FORMAT_FLOAT },
        { "float.rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 2, "float-out.rf64",
          SF_FORMAT_RF64 | SF_FORMAT_FLOAT },
        { "pcm24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, "pcm24-out.flac",
          SF_FORMAT_FLAC | SF_FORMAT_PCM_24 },
        { "vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, "vorbis-out.wav",
          SF_FORMAT_WAV | SF_FORMAT_FLOAT },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.input);
        const auto input = file (testCase.input);
        const auto output = file (testCase.output);
        writeAudio (input, noise (testCase.channels, inputFrames), rate, testCase.inputFormat);

        const auto run =
            runTool ({ "--in", path (input), "--out", path (output), "--set", "Dry-Wet=0", "--tail", "0" });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto expected = readAudio (input);
        const auto rendered = readAudio (output);
        EXPECT_EQ (rendered.format, testCase.outputFormat);
        EXPECT_EQ (rendered.sampleRate, rate);
        ASSERT_EQ (rendered.buffer.getNumChannels(), testCase.channels);
        ASSERT_EQ (rendered.buffer.getNumSamples(), expected.buffer.getNumSamples());
        for (int channel = 0; channel < testCase.channels; ++channel)
            for (int frame = 0; frame < inputFrames; ++frame)
                ASSERT_EQ (rendered.buffer.getSample (channel, frame),
                           expected.buffer.getSample (channel, frame))
                    << "channel " << channel << ", frame " << frame;
    }
}

// --sample-rate neither delays the audio nor drops any of it: an impulse at input frame n lands
// at n x new / old, and the output is as long as the input at the new rate.
TEST_F (RenderToolAudio, SampleRateConversionKeepsTimingAndLength)
{
    struct Case
    {
        double from;
        double to;
        int impulseAt;
    };
    const Case cases[] = { { 44100.0, 48000.0, 10000 },
                           { 48000.0, 8000.0, 20003 },
                           { 96000.0, 44100.0, 31234 } };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (juce::String (testCase.from) + " -> " + juce::String (testCase.to));
        const auto frames = static_cast<int> (testCase.from); // one second
        juce::AudioBuffer<float> impulse (1, frames);
        impulse.clear();
        impulse.setSample (0, testCase.impulseAt, 0.5f);
        const auto input = file ("impulse.wav");
        const auto output = file ("converted.wav");
        writeAudio (input, impulse, testCase.from, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

        const auto run = runTool ({ "--in", path (input), "--out", path (output), "--sample-rate",
                                    juce::String (testCase.to), "--set", "Dry-Wet=0", "--tail", "0" });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto rendered = readAudio (output);
        const auto ratio = testCase.to / testCase.from;
        EXPECT_EQ (rendered.sampleRate, testCase.to);
        EXPECT_EQ (rendered.buffer.getNumSamples(), std::llround (frames * ratio));
        EXPECT_EQ (argmax (rendered.buffer), std::llround (testCase.impulseAt * ratio));
    }
}

// The same command with the same seed gives the same bytes; another seed, or none, gives
// other grains.
TEST_F (RenderToolAudio, SeedMakesARenderReproducible)
{
    const auto input = file ("in.wav");
    writeAudio (input, noise (2, static_cast<int> (rate)), rate, SF_FORMAT_WAV | SF_FORMAT_PCM_24);

    const auto render = [&] (const juce::String& name, const juce::StringArray& seed)
    {
        const auto output = file (name);
        juce::StringArray arguments { "--in", path (input), "--out",      path (output), "--tail",
                                      "0.5",  "--set",      "Density=48", "--set",       "Length=0.2" };
        arguments.addArray (seed);
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return bytesOf (output);
    };

    // Compared as whole files, header included; printing them on failure would help nobody.
    const auto first = render ("seed7-a.wav", { "--seed", "7" });
    EXPECT_GT (first.getSize(), static_cast<size_t> (rate));
    EXPECT_TRUE (render ("seed7-b.wav", { "--seed", "7" }) == first);
    EXPECT_FALSE (render ("seed8.wav", { "--seed", "8" }) == first);
    EXPECT_FALSE (render ("unseeded-a.wav", {}) == render ("unseeded-b.wav", {}));
}

// --automate hands the plug-in each block's value from a line through its points, held before
// the first and after the last: with the wet path at its quietest, the output's level against
// the input's follows the dry gain sqrt(1 - mix) of the automated "Dry-Wet".
TEST_F (RenderToolAudio, AutomationFollowsItsPointsAndHoldsBeyondThem)
{
    constexpr int seconds = 2;
    constexpr double rampStart = 0.5;
    constexpr double rampEnd = 1.5;
    const auto input = file ("in.wav");
    const auto output = file ("automated.wav");
    writeAudio (input, noise (2, seconds * static_cast<int> (rate)), rate, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    const auto run = runTool ({ "--in", path (input), "--out", path (output), "--tail", "0", "--block", "480",
                                "--set", "Output Gain=-48", "--automate", "Dry-Wet=0.5:0,1.5:1" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto in = readAudio (input).buffer;
    const auto out = readAudio (output).buffer;
    ASSERT_EQ (out.getNumSamples(), in.getNumSamples());

    // Before the first point the mix is fully dry: the input comes out as it went in.
    const auto held = static_cast<int> (rampStart * rate);
    for (int i = 0; i < held; ++i)
        ASSERT_EQ (out.getSample (0, i), in.getSample (0, i)) << i;

    constexpr double window = 0.01;
    const auto levelRatioAt = [&] (double time)
    {
        const auto from = static_cast<int> (time * rate);
        const auto length = static_cast<int> (window * rate);
        return out.getRMSLevel (0, from, length) / in.getRMSLevel (0, from, length);
    };
    constexpr float tolerance = 0.03f;
    for (const auto time : { 0.75, 1.0, 1.25 })
    {
        const auto mix = (time - rampStart) / (rampEnd - rampStart);
        EXPECT_NEAR (levelRatioAt (time), std::sqrt (1.0 - mix), tolerance) << time << " s";
    }
    // After the last point only the wet path remains, 48 dB down.
    EXPECT_LT (levelRatioAt (1.75), tolerance);
}
