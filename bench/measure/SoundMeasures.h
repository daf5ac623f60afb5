#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// What a listener hears of a render, in figures: its level, how much its loudness flutters and
// at which rates, the sidebands a stepped gain leaves around a tone, and the largest steps in a
// waveform. Each measure reads one stretch of a file's audio; nothing here is timed.
namespace SoundMeasures
{
struct Stretch
{
    double fromSeconds = 0.0;
    double toSeconds = 0.0; // 0: to the end
};

// A file's audio at its rate.
struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;

    // The sample range a stretch covers, clipped to the audio.
    juce::Range<int> rangeOf (const Stretch& stretch) const;
};

Audio read (const juce::File& file);
// 32-bit float WAV.
void write (const juce::File& file, const Audio& audio);

// Uniform white noise, independent on each channel, at this RMS level.
Audio noise (double seconds, double sampleRate, int numChannels, float rmsDb, juce::int64 seed);
Audio sine (double seconds, double sampleRate, int numChannels, double hz, float peakDb);

// RMS over every channel of the stretch, in dBFS.
double rmsDb (const Audio& audio, const Stretch& stretch);

// The loudness contour: the RMS (over every channel) of windowSeconds, every hopSeconds.
struct Envelope
{
    std::vector<double> values;
    double rate = 0.0; // values per second
};
Envelope envelope (const Audio& audio, const Stretch& stretch, double windowSeconds, double hopSeconds);
// Standard deviation over mean.
double flutter (const Envelope& contour);

// A periodic component of the envelope: its rate and how far it stands above the envelope
// spectrum's median.
struct Line
{
    double hz = 0.0;
    double aboveMedianDb = 0.0;
};
// The strongest lines above lowestHz, strongest first.
std::vector<Line> strongestLines (const Envelope& contour, double lowestHz, int count);

// The level of a tone at hz on channel 0, against which sidebands are read: a Kaiser-windowed
// transform whose leakage lies far below any level measured here.
double toneLevelDb (const Audio& audio, const Stretch& stretch, double hz);

// Largest sample-to-sample change, and largest change of that change, on channel 0.
struct Steps
{
    double first = 0.0;
    double second = 0.0;
};
Steps largestSteps (const Audio& audio, const Stretch& stretch);
} // namespace SoundMeasures
