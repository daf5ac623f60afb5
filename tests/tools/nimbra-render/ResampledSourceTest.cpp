#include "ResampledSource.h"
#include "BufferSource.h"

#include <gtest/gtest.h>

namespace
{
struct Conversion
{
    double from;
    double to;
};

// Reads the whole source in blocks of a size that divides neither rate, as the renderer does.
juce::AudioBuffer<float> readAll (RenderSource& source)
{
    constexpr int blockSize = 441;
    juce::AudioBuffer<float> result (source.getNumChannels(), static_cast<int> (source.getLengthInFrames()));
    juce::AudioBuffer<float> block (source.getNumChannels(), blockSize);
    int position = 0;
    while (const auto count = source.read (block, blockSize))
    {
        for (int channel = 0; channel < source.getNumChannels(); ++channel)
            result.copyFrom (channel, position, block, channel, 0, count);
        position += count;
    }
    EXPECT_EQ (position, result.getNumSamples());
    return result;
}

// A tone faded in and out over a tenth of its length, so its edges add no broadband clicks.
juce::AudioBuffer<float> fadedTone (double frequency, double sampleRate, int numFrames)
{
    constexpr double fadeFraction = 0.1;
    const auto fadeFrames = fadeFraction * numFrames;
    // Sized after construction: GCC's inlining of the sizing constructor here trips a false
    // null-dereference warning.
    juce::AudioBuffer<float> tone;
    tone.setSize (1, numFrames);
    for (int i = 0; i < numFrames; ++i)
    {
        const auto fade = std::min ({ 1.0, i / fadeFrames, (numFrames - 1 - i) / fadeFrames });
        const auto window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * fade);
        tone.setSample (0, i,
                        static_cast<float> (window * std::sin (juce::MathConstants<double>::twoPi *
                                                               frequency * i / sampleRate)));
    }
    return tone;
}

// RMS level of the middle half, where the tone is at full level.
double middleRmsDb (const juce::AudioBuffer<float>& audio)
{
    const auto quarter = audio.getNumSamples() / 4;
    const auto rms = audio.getRMSLevel (0, quarter, 2 * quarter);
    constexpr float floorDb = -300.0f;
    return juce::Decibels::gainToDecibels (rms, floorDb);
}
} // namespace

// An impulse at input frame n lands at n x new / old (to the nearest frame), and the output
// holds exactly as many frames as the ratio gives: no delay, nothing lost at either end.
TEST (ResampledSource, ImpulseLandsAtTheScaledPositionWithNothingLost)
{
    const Conversion conversions[] = {
        { 44100.0, 48000.0 }, { 48000.0, 44100.0 }, { 48000.0, 8000.0 },
        { 96000.0, 48000.0 }, { 8000.0, 768000.0 }, { 192000.0, 44100.0 },
    };
    constexpr int inputFrames = 30011;
    // None lands half-way between two output frames. Not the first two input frames: at a 96x
    // up-ratio the peak there spans a hundred output frames within 0.02 % of its level, and
    // soxr's start-up moves its maximum by a few of them; alignment is a matter of the rest.
    const int impulsePositions[] = { 2, 778, 15000, inputFrames - 1 };

    for (const auto& conversion : conversions)
        for (const auto position : impulsePositions)
        {
            SCOPED_TRACE (juce::String (conversion.from) + " -> " + juce::String (conversion.to) +
                          ", impulse at " + juce::String (position));
            juce::AudioBuffer<float> impulse (2, inputFrames);
            impulse.clear();
            impulse.setSample (0, position, 1.0f);
            impulse.setSample (1, position, -1.0f);
            BufferSource input { impulse, conversion.from };
            ResampledSource converted { input, conversion.to };

            const auto ratio = conversion.to / conversion.from;
            ASSERT_EQ (converted.getLengthInFrames(), std::llround (inputFrames * ratio));
            const auto output = readAll (converted);
            for (int channel = 0; channel < 2; ++channel)
            {
                const auto* samples = output.getReadPointer (channel);
                const auto* loudest =
                    std::max_element (samples, samples + output.getNumSamples(),
                                      [] (float a, float b) { return std::abs (a) < std::abs (b); });
                EXPECT_EQ (loudest - samples, std::min (std::llround (position * ratio),
                                                        static_cast<long long> (output.getNumSamples() - 1)));
            }
        }
}

// What lies above the new Nyquist frequency is at least 100 dB down after a conversion down;
// what lies well below it keeps its level.
TEST (ResampledSource, RemovesWhatTheNewRateCannotHoldAndKeepsTheRest)
{
    constexpr double requiredRejectionDb = -100.0;
    constexpr double passbandToleranceDb = 0.01;
    struct Case
    {
        Conversion conversion;
        double frequency;
        bool passes;
    };
    const Case cases[] = {
        { { 48000.0, 8000.0 }, 6000.0, false },    // would fold to 2 kHz
        { { 96000.0, 48000.0 }, 30000.0, false },  // would fold to 18 kHz
        { { 48000.0, 44100.0 }, 23000.0, false },  // would fold to 21.1 kHz
        { { 192000.0, 44100.0 }, 60000.0, false }, // would fold to 15.85 kHz
        { { 48000.0, 8000.0 }, 1000.0, true },     { { 96000.0, 48000.0 }, 15000.0, true },
        { { 44100.0, 96000.0 }, 19000.0, true },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (juce::String (testCase.frequency) + " Hz, " + juce::String (testCase.conversion.from) +
                      " -> " + juce::String (testCase.conversion.to));
        const auto inputFrames = static_cast<int> (testCase.conversion.from); // one second
        const auto tone = fadedTone (testCase.frequency, testCase.conversion.from, inputFrames);
        const auto inputDb = middleRmsDb (tone);
        BufferSource input { tone, testCase.conversion.from };
        ResampledSource converted { input, testCase.conversion.to };

        const auto outputDb = middleRmsDb (readAll (converted));
        if (testCase.passes)
            EXPECT_NEAR (outputDb, inputDb, passbandToleranceDb);
        else
            EXPECT_LT (outputDb - inputDb, requiredRejectionDb);
    }
}
