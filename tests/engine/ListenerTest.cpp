// What a listener hears from the block chain alone (no plug-in around it): each row plays a
// signal through the chain and measures one thing an ear would notice at its output.

#include "engine/BlockChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int oneSecond = static_cast<int> (sampleRate);
constexpr std::uint32_t seed = 99;
constexpr double quietAmplitude = 0.1; // well below the dynamics' thresholds: the chain stays linear

using Signal = std::function<float (int channel, int sample)>;

// The chain's stereo output for numSamples of input, grains drawn offline from one seed.
juce::AudioBuffer<float> render (const EngineSettings& settings, int numSamples, const Signal& input)
{
    const juce::ScopedNoDenormals noDenormals;
    BlockChain chain;
    chain.seedGenerators (seed);
    chain.prepare ({ sampleRate, blockSize, 2 }, {});

    juce::AudioBuffer<float> output (2, numSamples);
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto length = std::min (blockSize, numSamples - start);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                output.setSample (c, start + i, input (c, start + i));
        juce::dsp::AudioBlock<float> block (output);
        chain.process (block.getSubBlock (static_cast<size_t> (start), static_cast<size_t> (length)),
                       settings);
    }
    return output;
}

EngineSettings settingsWith (const std::function<void (EngineSettings&)>& change)
{
    EngineSettings settings;
    settings.delay = DelayTime::free (0.2f, sampleRate);
    change (settings);
    return settings;
}

double rms (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    double sum = 0.0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
        {
            const auto sample = static_cast<double> (buffer.getSample (c, i));
            sum += sample * sample;
        }
    return std::sqrt (sum / (buffer.getNumChannels() * (to - from)));
}

// A ratio in dB; not a number when the reference is silent, so that no comparison passes.
double decibels (double level, double reference)
{
    return reference > 0.0 ? 20.0 * std::log10 (level / reference) : std::numeric_limits<double>::quiet_NaN();
}

float noise (int channel, int sample)
{
    juce::Random random { sample * 2 + channel };
    return (random.nextFloat() - 0.5f) * 0.5f;
}

Signal sine (double hz)
{
    return [hz] (int, int sample)
    {
        return static_cast<float> (quietAmplitude *
                                   std::sin (juce::MathConstants<double>::twoPi * hz * sample / sampleRate));
    };
}

// Power of one frequency in channel 0 over [from, to), by the Goertzel recurrence.
double powerAt (const juce::AudioBuffer<float>& buffer, double hz, int from, int to)
{
    const auto coefficient = 2.0 * std::cos (juce::MathConstants<double>::twoPi * hz / sampleRate);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (int i = from; i < to; ++i)
    {
        const auto current =
            static_cast<double> (buffer.getSample (0, i)) + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

// The level of a sine at hz through a low-pass at 1 kHz against the open filter, measured once
// both have settled. The grains before the filter are the same in both renders (same seed).
double lowPassResponseAt (double hz)
{
    const auto open = render (settingsWith ([] (EngineSettings&) {}), 2 * oneSecond, sine (hz));
    const auto closed =
        render (settingsWith ([] (EngineSettings& s) { s.lowPassHz = 1000.0f; }), 2 * oneSecond, sine (hz));
    return decibels (rms (closed, oneSecond, 2 * oneSecond), rms (open, oneSecond, 2 * oneSecond));
}

struct Heard
{
    const char* what;
    std::function<double()> measure;
    double expected;
    double tolerance;
};

// The equal-power law at 0.5 gives each path sqrt(0.5), 10 log10(0.5) = -3.0103 dB. A 2nd-order
// low-pass with Q 0.6, designed with its cutoff pre-warped, has |H| = Q at the cutoff
// (-4.437 dB) and at 8 kHz, with 48 kHz warping 8 kHz to 8.81 times the cutoff,
// 1 / sqrt ((1 - 8.81^2)^2 + (8.81 / 0.6)^2) = -37.8 dB.
const Heard heard[] = {
    { "Dry-Wet 0.5: the dry path in dB",
      []
      {
          const auto output = render (settingsWith (
                                          [] (EngineSettings& s)
                                          {
                                              s.mix = 0.5f;
                                              s.outputGain = 0.0f; // the wet path silenced
                                          }),
                                      oneSecond, noise);
          juce::AudioBuffer<float> input (2, oneSecond);
          for (int c = 0; c < 2; ++c)
              for (int i = 0; i < oneSecond; ++i)
                  input.setSample (c, i, noise (c, i));
          return decibels (rms (output, 0, oneSecond), rms (input, 0, oneSecond));
      },
      -3.0103, 0.001 },
    { "Dry-Wet 0.5: the wet path in dB",
      []
      {
          // Input for a second, then silence: from then on only the grains are heard.
          const auto burst = [] (int channel, int sample)
          { return sample < oneSecond ? noise (channel, sample) : 0.0f; };
          const auto half =
              render (settingsWith ([] (EngineSettings& s) { s.mix = 0.5f; }), 2 * oneSecond, burst);
          const auto full =
              render (settingsWith ([] (EngineSettings& s) { s.mix = 1.0f; }), 2 * oneSecond, burst);
          return decibels (rms (half, oneSecond, 2 * oneSecond), rms (full, oneSecond, 2 * oneSecond));
      },
      -3.0103, 0.001 },
    { "Delay 0.25 s at 48 kHz: samples from an impulse to its loudest return",
      []
      {
          constexpr int impulseAt = 1000;
          const auto output =
              render (settingsWith (
                          [] (EngineSettings& s)
                          {
                              s.delay = DelayTime::free (0.25f, sampleRate);
                              s.grains.delayWarp = 0.0f;
                              s.grains.density = 4;
                              s.grains.length = 2.0f;
                          }),
                      oneSecond, [] (int, int sample) { return sample == impulseAt ? 0.5f : 0.0f; });
          int loudest = 0;
          for (int i = 0; i < oneSecond; ++i)
              if (std::abs (output.getSample (0, i)) > std::abs (output.getSample (0, loudest)))
                  loudest = i;
          return output.getSample (0, loudest) != 0.0f ? static_cast<double> (loudest - impulseAt)
                                                       : std::numeric_limits<double>::quiet_NaN();
      },
      12000.0, 0.0 },
    { "Lo-Pass 1 kHz: a 1 kHz sine in dB", [] { return lowPassResponseAt (1000.0); }, -4.437, 0.3 },
    { "Lo-Pass 1 kHz: an 8 kHz sine in dB", [] { return lowPassResponseAt (8000.0); }, -37.8, 0.6 },
    { "Pitch +12: the strongest frequency out of a 440 Hz sine",
      []
      {
          const auto output = render (settingsWith ([] (EngineSettings& s) { s.grains.pitch = 12.0f; }),
                                      2 * oneSecond, sine (440.0));
          constexpr double step = 5.0;
          double strongest = 0.0;
          double strongestPower = 0.0;
          for (auto hz = 300.0; hz <= 1200.0; hz += step)
              if (const auto power = powerAt (output, hz, oneSecond, 2 * oneSecond); power > strongestPower)
              {
                  strongest = hz;
                  strongestPower = power;
              }
          return strongest;
      },
      880.0, 5.0 },
    { "Pre-Width 0: the largest difference between left and right",
      []
      {
          const auto output =
              render (settingsWith ([] (EngineSettings& s) { s.preWidth = 0.0f; }), oneSecond, noise);
          if (output.getMagnitude (0, 0, oneSecond) == 0.0f)
              return std::numeric_limits<double>::quiet_NaN();
          double largest = 0.0;
          for (int i = 0; i < oneSecond; ++i)
              largest = std::max (largest, static_cast<double> (
                                               std::abs (output.getSample (0, i) - output.getSample (1, i))));
          return largest;
      },
      0.0, 0.0 },
};
} // namespace

TEST (Listener, HearsWhatTheSettingsSay)
{
    for (const auto& row : heard)
        EXPECT_NEAR (row.measure(), row.expected, row.tolerance) << row.what;
}
