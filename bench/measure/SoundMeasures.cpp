/*
 * Reads and writes audio files and measures them: RMS level over a stretch, a loudness envelope
 * with its relative spread and its strongest periodic lines, the level of a tone near a given
 * frequency, and the largest first and second sample differences. Every measure first turns its
 * Stretch into a sample range with Audio::rangeOf, so times in seconds are clamped to the file and
 * a non-positive end means the end of the file. Decibel results bottom out at minimumDb for
 * silence.
 */
#include "bench/measure/SoundMeasures.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <stdexcept>

namespace SoundMeasures
{
namespace
{
    constexpr double minimumDb = -300.0;
    constexpr int wavBits = 32;
    // Leakage of a Kaiser window with this shape falls below -180 dB within a few hertz of a tone
    // several seconds long, so sidebands 40 Hz away are read free of the tone's own skirt.
    constexpr double kaiserBeta = 20.0;
    // How far around each asked frequency the strongest component is looked for, and in what steps.
    constexpr double toneSearchHz = 0.5;
    constexpr double toneSearchStepHz = 0.125;
    // A line is a local maximum over this many bins either side.
    constexpr int linePeakBins = 3;

    double decibels (double linear)
    {
        return juce::Decibels::gainToDecibels (linear, minimumDb);
    }

    // Tables are left unnormalised; beta only matters for the Kaiser method.
    std::vector<double> windowOf (size_t length, juce::dsp::WindowingFunction<double>::WindowingMethod method,
                                  double beta = 0.0)
    {
        std::vector<double> window (length);
        juce::dsp::WindowingFunction<double>::fillWindowingTables (window.data(), length, method, false,
                                                                   beta);
        return window;
    }

    // The amplitude of the component at hz, through the window.
    double amplitudeAt (const float* samples, const std::vector<double>& window, double hz, double sampleRate)
    {
        // The phasor turns by -2π·hz/sampleRate per sample, so the sum is one DFT bin at an
        // arbitrary, not necessarily integer-bin, frequency.
        const auto step = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / sampleRate);
        std::complex<double> phasor { 1.0, 0.0 };
        std::complex<double> sum { 0.0, 0.0 };
        constexpr int renormaliseEvery = 1024;
        for (size_t n = 0; n < window.size(); ++n)
        {
            sum += phasor * (window[n] * static_cast<double> (samples[n]));
            phasor *= step;
            // Repeated complex multiplication lets the phasor's magnitude drift; rescaling it to 1
            // every 1024 samples keeps the sum's scale fixed over long windows.
            if (n % renormaliseEvery == 0)
                phasor /= std::abs (phasor);
        }
        const auto gain = std::accumulate (window.begin(), window.end(), 0.0);
        // Dividing by the window's sum and doubling gives the peak amplitude of a real sinusoid:
        // with a rectangular window of N samples, a sine of amplitude A gives |sum| ≈ A·N/2, hence
        // A.
        return 2.0 * std::abs (sum) / gain;
    }
} // namespace

juce::Range<int> Audio::rangeOf (const Stretch& stretch) const
{
    const auto length = samples.getNumSamples();
    // For example, 0.5 s at 48 kHz becomes sample 24000, then is clamped to [0, length].
    const auto from =
        std::clamp (static_cast<int> (std::lround (stretch.fromSeconds * sampleRate)), 0, length);
    // An end at or before the start clamps to an empty range; zero or negative means the whole
    // rest of the file.
    const auto to =
        stretch.toSeconds > 0.0
            ? std::clamp (static_cast<int> (std::lround (stretch.toSeconds * sampleRate)), from, length)
            : length;
    return { from, to };
}

Audio read (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        throw std::runtime_error ("cannot read " + file.getFullPathName().toStdString());

    Audio audio;
    audio.sampleRate = reader->sampleRate;
    audio.samples.setSize (static_cast<int> (reader->numChannels),
                           static_cast<int> (reader->lengthInSamples));
    // Sizes are truncated to int; the whole file is read from its start.
    reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, true);
    return audio;
}

void write (const juce::File& file, const Audio& audio)
{
    // The file is deleted first because a JUCE FileOutputStream writes at the end of an existing
    // file.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (!stream->openedOk())
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());

    // The framework writes 32-bit WAV as floating point.
    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), audio.sampleRate,
                             static_cast<unsigned int> (audio.samples.getNumChannels()), wavBits, {}, 0));
    if (writer == nullptr)
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
    // The stream is released only once a writer exists; if creation fails, the unique_ptr still
    // deletes it.
    stream.release(); // the writer owns it now
    if (!writer->writeFromAudioSampleBuffer (audio.samples, 0, audio.samples.getNumSamples()))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}

Audio noise (double seconds, double sampleRate, int numChannels, float rmsDb, juce::int64 seed)
{
    Audio audio;
    audio.sampleRate = sampleRate;
    audio.samples.setSize (numChannels, static_cast<int> (std::lround (seconds * sampleRate)));
    // Uniform on [-a, a] has an RMS of a / sqrt 3.
    const auto peak = juce::Decibels::decibelsToGain (rmsDb) * std::sqrt (3.0f);
    juce::Random random { seed };
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < audio.samples.getNumSamples(); ++i)
            audio.samples.setSample (c, i, peak * (2.0f * random.nextFloat() - 1.0f));
    return audio;
}

Audio sine (double seconds, double sampleRate, int numChannels, double hz, float peakDb)
{
    Audio audio;
    audio.sampleRate = sampleRate;
    audio.samples.setSize (numChannels, static_cast<int> (std::lround (seconds * sampleRate)));
    // Every channel gets the same sample, so the tone is identical in left and right.
    const auto peak = static_cast<double> (juce::Decibels::decibelsToGain (peakDb));
    for (int i = 0; i < audio.samples.getNumSamples(); ++i)
    {
        const auto value =
            static_cast<float> (peak * std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate));
        for (int c = 0; c < numChannels; ++c)
            audio.samples.setSample (c, i, value);
    }
    return audio;
}

double rmsDb (const Audio& audio, const Stretch& stretch)
{
    const auto range = audio.rangeOf (stretch);
    double squares = 0.0;
    for (int c = 0; c < audio.samples.getNumChannels(); ++c)
        for (int i = range.getStart(); i < range.getEnd(); ++i)
            squares += juce::square (static_cast<double> (audio.samples.getSample (c, i)));
    const auto count = static_cast<double> (range.getLength()) * audio.samples.getNumChannels();
    // An empty range has no samples to average and reports the floor.
    return count > 0.0 ? decibels (std::sqrt (squares / count)) : minimumDb;
}

Envelope envelope (const Audio& audio, const Stretch& stretch, double windowSeconds, double hopSeconds)
{
    const auto range = audio.rangeOf (stretch);
    // With the defaults at 48 kHz the window is 240 samples and the hop 48, giving a contour rate
    // of 1000 values per second.
    const auto window = static_cast<int> (std::lround (windowSeconds * audio.sampleRate));
    const auto hop = static_cast<int> (std::lround (hopSeconds * audio.sampleRate));
    Envelope contour;
    contour.rate = audio.sampleRate / hop;
    // Only full windows are taken, so a stretch shorter than one window yields an empty contour.
    for (auto start = range.getStart(); start + window <= range.getEnd(); start += hop)
    {
        double squares = 0.0;
        for (int c = 0; c < audio.samples.getNumChannels(); ++c)
            for (int i = start; i < start + window; ++i)
                squares += juce::square (static_cast<double> (audio.samples.getSample (c, i)));
        contour.values.push_back (std::sqrt (squares / (window * audio.samples.getNumChannels())));
    }
    return contour;
}

double flutter (const Envelope& contour)
{
    const auto count = static_cast<double> (contour.values.size());
    // With fewer than two values there is no spread to measure.
    if (count < 2.0)
        return 0.0;
    const auto mean = std::accumulate (contour.values.begin(), contour.values.end(), 0.0) / count;
    double spread = 0.0;
    for (const auto value : contour.values)
        spread += juce::square (value - mean);
    // The result is the population standard deviation divided by the mean, so it does not depend
    // on overall level.
    return mean > 0.0 ? std::sqrt (spread / count) / mean : 0.0;
}

std::vector<Line> strongestLines (const Envelope& contour, double lowestHz, int count)
{
    // Contours of fewer than 16 values report no lines.
    if (contour.values.size() < 16)
        return {};

    auto order = 4;
    // The FFT size is the smallest power of two at least 16 that holds the contour: 8000 values
    // give order 13, size 8192, zero-padded.
    while ((size_t { 1 } << order) < contour.values.size())
        ++order;
    const auto size = static_cast<size_t> (1) << order;
    const auto mean = std::accumulate (contour.values.begin(), contour.values.end(), 0.0) /
                      static_cast<double> (contour.values.size());

    // JUCE's frequency-only transform needs twice the FFT size in working space.
    std::vector<float> data (2 * size, 0.0f);
    const auto hann = windowOf (contour.values.size(), juce::dsp::WindowingFunction<double>::hann);
    for (size_t i = 0; i < hann.size(); ++i)
        data[i] = static_cast<float> ((contour.values[i] - mean) * hann[i]);
    juce::dsp::FFT fft { order };
    fft.performFrequencyOnlyForwardTransform (data.data());

    const auto bins = size / 2;
    const auto binHz = contour.rate / static_cast<double> (size);
    // At a 1000 Hz contour rate and size 8192, bins are 0.122 Hz wide and 15 Hz starts at bin
    // ceil(122.88) = 123.
    const auto first = static_cast<size_t> (std::ceil (lowestHz / binHz));
    std::vector<float> magnitudes (data.begin() + static_cast<std::ptrdiff_t> (first),
                                   data.begin() + static_cast<std::ptrdiff_t> (bins));
    auto sorted = magnitudes;
    std::nth_element (sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t> (sorted.size() / 2),
                      sorted.end());
    // The median over the bins above lowestHz is the reference that each line's height is measured
    // against.
    const auto median = static_cast<double> (sorted[sorted.size() / 2]);

    std::vector<Line> lines;
    for (size_t bin = first + linePeakBins; bin + linePeakBins < bins; ++bin)
    {
        const auto value = data[bin];
        auto isPeak = true;
        for (size_t other = bin - linePeakBins; other <= bin + linePeakBins && isPeak; ++other)
            isPeak = other == bin || data[other] < value;
        if (isPeak)
            lines.push_back (
                { static_cast<double> (bin) * binHz, decibels (static_cast<double> (value) / median) });
    }
    std::sort (lines.begin(), lines.end(),
               [] (const Line& a, const Line& b) { return a.aboveMedianDb > b.aboveMedianDb; });
    // The strongest count lines are kept, fewer if fewer peaks were found.
    lines.resize (std::min (lines.size(), static_cast<size_t> (count)));
    return lines;
}

double toneLevelDb (const Audio& audio, const Stretch& stretch, double hz)
{
    const auto range = audio.rangeOf (stretch);
    // The Kaiser window spans the whole range, and only channel 0 is measured.
    const auto window = windowOf (static_cast<size_t> (range.getLength()),
                                  juce::dsp::WindowingFunction<double>::kaiser, kaiserBeta);
    const auto* samples = audio.samples.getReadPointer (0, range.getStart());
    double strongest = 0.0;
    // The offsets -0.5 to 0.5 in steps of 0.125 are exact in binary, so nine frequencies are tried
    // and the strongest is kept.
    for (auto offset = -toneSearchHz; offset <= toneSearchHz; offset += toneSearchStepHz)
        strongest = std::max (strongest, amplitudeAt (samples, window, hz + offset, audio.sampleRate));
    return decibels (strongest);
}

Steps largestSteps (const Audio& audio, const Stretch& stretch)
{
    const auto range = audio.rangeOf (stretch);
    const auto* samples = audio.samples.getReadPointer (0);
    Steps steps;
    // Starting at sample 2 keeps i - 2 in bounds; only channel 0 is scanned.
    for (auto i = std::max (range.getStart(), 2); i < range.getEnd(); ++i)
    {
        const auto first = static_cast<double> (samples[i]) - static_cast<double> (samples[i - 1]);
        const auto before = static_cast<double> (samples[i - 1]) - static_cast<double> (samples[i - 2]);
        steps.first = std::max (steps.first, std::abs (first));
        steps.second = std::max (steps.second, std::abs (first - before));
    }
    return steps;
}
} // namespace SoundMeasures
