#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

// One channel of juce::dsp::DelayLine<float, Lagrange3rd>, computing the same samples with
// the same roundings, written so the echo stage's per-sample calls inline: the read and write
// positions step back by one with a comparison instead of a modulo, and a read that runs past
// the end of the buffer wraps by one subtraction (it can never pass it twice). The caller
// works out the read setting (tapFor), which depends only on the delay, and passes it to each
// read, so lines read at the same delay share it.
//
// Threads: setMaximumDelayInSamples allocates and runs outside processing; everything else
// runs on the one thread that processes and allocates nothing.
class LagrangeDelayLine
{
public:
    // Where a read starts and the interpolator's weights for its four samples.
    struct Tap
    {
        int whole = 0;
        float fraction = 0.0f;
        float c1 = 0.0f;
        float c2 = 0.0f;
        float c3 = 0.0f;
        float c4 = 0.0f;
    };

    // The interpolator reads the sample before the delay, so a whole part of at least one is
    // moved into the fraction, as the framework's line does.
    static Tap tapFor (float delayInSamples, int maxDelayInSamples) noexcept
    {
        const auto delay = juce::jlimit (0.0f, static_cast<float> (maxDelayInSamples), delayInSamples);
        Tap tap;
        tap.whole = static_cast<int> (std::floor (delay));
        tap.fraction = delay - static_cast<float> (tap.whole);
        if (tap.fraction < 2.0f && tap.whole >= 1)
        {
            ++tap.fraction;
            --tap.whole;
        }

        constexpr float sixth = 6.0f;
        constexpr float half = 0.5f;
        const auto d1 = tap.fraction - 1.0f;
        const auto d2 = tap.fraction - 2.0f;
        const auto d3 = tap.fraction - 3.0f;
        tap.c1 = -d1 * d2 * d3 / sixth;
        tap.c2 = d2 * d3 * half;
        tap.c3 = -d1 * d3 * half;
        tap.c4 = d1 * d2 / sixth;
        return tap;
    }

    void setMaximumDelayInSamples (int maxDelayInSamples)
    {
        totalSize = std::max (minimumSize, maxDelayInSamples + guardSamples);
        buffer.assign (static_cast<size_t> (totalSize), 0.0f);
        reset();
    }

    int getMaximumDelayInSamples() const noexcept { return totalSize - guardSamples; }
    // Samples the line holds: a read may reach any of them.
    int getNumSamples() const noexcept { return totalSize; }

    void reset() noexcept
    {
        writePos = 0;
        readPos = 0;
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    }

    float popSample (const Tap& readTap) noexcept
    {
        const auto result = interpolate (readTap);
        readPos = stepBack (readPos);
        return result;
    }

    void pushSample (float sample) noexcept
    {
        buffer[static_cast<size_t> (writePos)] = sample;
        writePos = stepBack (writePos);
    }

private:
    static constexpr int guardSamples = 2;
    static constexpr int minimumSize = 4;

    int stepBack (int position) const noexcept { return position == 0 ? totalSize - 1 : position - 1; }
    int wrap (int index) const noexcept { return index >= totalSize ? index - totalSize : index; }

    float interpolate (const Tap& readTap) const noexcept
    {
        const auto first = readPos + readTap.whole;
        const auto value1 = buffer[static_cast<size_t> (wrap (first))];
        const auto value2 = buffer[static_cast<size_t> (wrap (first + 1))];
        const auto value3 = buffer[static_cast<size_t> (wrap (first + 2))];
        const auto value4 = buffer[static_cast<size_t> (wrap (first + 3))];
        return value1 * readTap.c1 +
               readTap.fraction * (value2 * readTap.c2 + value3 * readTap.c3 + value4 * readTap.c4);
    }

    std::vector<float> buffer = std::vector<float> (minimumSize, 0.0f);
    int totalSize = minimumSize;
    int writePos = 0;
    int readPos = 0;
};
