/*
 * Turns free seconds or tempo-synced beats into one block's delay time, and folds the host
 * position into a phase within that delay.
 */
#include "engine/DelayTime.h"

namespace
{
constexpr double secondsPerMinute = 60.0;
} // namespace

DelayTime DelayTime::free (float delaySeconds, double sampleRate) noexcept
{
    return { static_cast<double> (delaySeconds),
             static_cast<float> (static_cast<double> (delaySeconds) * sampleRate) };
}

DelayTime DelayTime::synced (float beats, float bpm, double sampleRate) noexcept
{
    jassert (std::isfinite (bpm) && bpm > 0.0f);
    const auto tempo = static_cast<double> (bpm);
    // At 120 bpm, 48 kHz and one beat, this gives 0.5 seconds and 24000 samples.
    return { 1.0 / tempo * secondsPerMinute * static_cast<double> (beats),
             static_cast<float> (secondsPerMinute / tempo * sampleRate) * beats };
}

int DelayTime::phaseAt (juce::int64 hostSample) const noexcept
{
    if (!(samples > 0.0f))
        return 0;

    const auto position = static_cast<float> (static_cast<int> (static_cast<std::uint32_t> (hostSample)));
    // This is a float remainder: at 50000 samples with a 24000-sample delay, the quotient
    // truncates to 2, giving phase 2000.
    return static_cast<int> (position - samples * static_cast<float> (static_cast<int> (position / samples)));
}
