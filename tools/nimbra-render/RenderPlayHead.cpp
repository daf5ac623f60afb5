/*
 * Reports a transport position worked out only from the samples advance has added, the fixed
 * sample rate and the fixed tempo; it always says it is playing in 4/4.
 */
#include "RenderPlayHead.h"

namespace
{
constexpr double secondsPerMinute = 60.0;
constexpr int beatsPerBar = 4;
} // namespace

RenderPlayHead::RenderPlayHead (double rate, double tempo)
    : sampleRate (rate)
    , bpm (tempo)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> RenderPlayHead::getPosition() const
{
    const auto seconds = static_cast<double> (samplePosition) / sampleRate;
    const auto quarterNotes = seconds * bpm / secondsPerMinute;

    PositionInfo info;
    info.setBpm (bpm);
    info.setTimeSignature (TimeSignature { beatsPerBar, beatsPerBar });
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (quarterNotes);
    // Bars start every four quarter notes: at 48 kHz and 120 bpm, sample 120000 is 2.5 s and 5
    // quarter notes, so the last bar began at 4.
    info.setPpqPositionOfLastBarStart (std::floor (quarterNotes / beatsPerBar) * beatsPerBar);
    info.setIsPlaying (true);
    return info;
}
