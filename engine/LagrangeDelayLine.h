#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

// One channel of juce::dsp::DelayLine<float, Lagrange3rd>, computing the same samples with
// the same roundings, written so the echo stage's per-sample calls inline: the read and write
// positions step back by one with a comparison instead of a modulo, and a read that runs past
// the end of the buffer wraps by one subtraction (it can never pass it twice).
//
// Threads: setMaximumDelayInSamples allocates and runs outside processing; reset may run on
// the message thread as the clear action; everything else runs on one thread and allocates
// nothing.
class LagrangeDelayLine
{
public:
    void setMaximumDelayInSamples (int maxDelayInSamples)
    {
        totalSize = std::max (minimumSize, maxDelayInSamples + guardSamples);
        buffer.assign (static_cast<size_t> (totalSize), 0.0f);
        reset();
    }

    int getMaximumDelayInSamples() const noexcept { return totalSize - guardSamples; }

    void reset() noexcept
    {
        writePos = 0;
        readPos = 0;
        std::fill (buffer.begin(), buffer.end(), 0.0f);
    }

    // The interpolator reads the sample before the delay, so a whole part of at least one is
    // moved into the fraction, as the framework's line does.
    void setDelay (float newDelayInSamples) noexcept
    {
        const auto delay =
            juce::jlimit (0.0f, static_cast<float> (getMaximumDelayInSamples()), newDelayInSamples);
        delayInt = static_cast<int> (std::floor (delay));
        delayFrac = delay - static_cast<float> (delayInt);
        if (delayFrac < 2.0f && delayInt >= 1)
        {
            ++delayFrac;
            --delayInt;
        }
    }

    float popSample() noexcept
    {
        const auto result = interpolate();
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

    float interpolate() const noexcept
    {
        const auto first = readPos + delayInt;
        const auto value1 = buffer[static_cast<size_t> (wrap (first))];
        const auto value2 = buffer[static_cast<size_t> (wrap (first + 1))];
        const auto value3 = buffer[static_cast<size_t> (wrap (first + 2))];
        const auto value4 = buffer[static_cast<size_t> (wrap (first + 3))];

        constexpr float sixth = 6.0f;
        constexpr float half = 0.5f;
        const auto d1 = delayFrac - 1.0f;
        const auto d2 = delayFrac - 2.0f;
        const auto d3 = delayFrac - 3.0f;
        const auto c1 = -d1 * d2 * d3 / sixth;
        const auto c2 = d2 * d3 * half;
        const auto c3 = -d1 * d3 * half;
        const auto c4 = d1 * d2 / sixth;
        return value1 * c1 + delayFrac * (value2 * c2 + value3 * c3 + value4 * c4);
    }

    std::vector<float> buffer = std::vector<float> (minimumSize, 0.0f);
    int totalSize = minimumSize;
    int writePos = 0;
    int readPos = 0;
    int delayInt = 0;
    float delayFrac = 0.0f;
};
