/*
 * Builds count instances, each with a stereo buffer of its own. Every renderBlock fills each
 * buffer with silence or a slice of a looping noise table, then passes it to that instance's
 * processBlock. Noise is either constant or limited to the first noiseBlocks blocks.
 */
#include "bench/session/SessionInstances.h"

namespace
{
constexpr int stereo = 2;
constexpr double noiseTableSeconds = 2.0;
constexpr juce::int64 noiseSeed = 1234;
// A uniform distribution over [-a, a] has an RMS level of a / sqrt(3).
const float uniformPeakOverRms = std::sqrt (3.0f);
} // namespace

SessionInstances::SessionInstances (const Settings& sessionSettings, const Factory& create,
                                    const Configure& configure)
    : settings (sessionSettings)
{
    for (int i = 0; i < settings.count; ++i)
    {
        auto processor = create();
        // As a host's wrapper does before it prepares a plug-in for playback.
        processor->setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
        processor->setNonRealtime (false);
        processor->prepareToPlay (settings.sampleRate, settings.blockSize);
        // Comes after prepareToPlay, so whatever preparation sets, the configure step overrides.
        configure (*processor, i);
        processors.push_back (std::move (processor));
        buffers.emplace_back (stereo, settings.blockSize);
    }

    if (settings.input != Input::silence)
        fillNoise();
}

SessionInstances::~SessionInstances()
{
    for (auto& processor : processors)
        processor->releaseResources();
}

void SessionInstances::fillNoise()
{
    noisePeriod = static_cast<int> (noiseTableSeconds * settings.sampleRate);
    noise.setSize (stereo, noisePeriod + settings.blockSize);
    // Scales uniform noise so its RMS lands on noiseRmsDb.
    const auto peak = juce::Decibels::decibelsToGain (noiseRmsDb) * uniformPeakOverRms;
    juce::Random random { noiseSeed };
    for (int c = 0; c < stereo; ++c)
        for (int i = 0; i < noisePeriod; ++i)
            noise.setSample (c, i, (2.0f * random.nextFloat() - 1.0f) * peak);
    // The table holds one extra block copied from its start, so a read at any offset below
    // noisePeriod never wraps. At 48 kHz with 512-sample blocks: 96512 samples, and a read from
    // 95900 ends in the copy of samples 0 to 411.
    for (int c = 0; c < stereo; ++c)
        noise.copyFrom (c, noisePeriod, noise, c, 0, settings.blockSize);
}

void SessionInstances::renderBlock() noexcept
{
    const auto count = static_cast<int> (processors.size());
    // Tested before the increment: with afterNoise, blocks 0 to noiseBlocks - 1 are noisy.
    const auto noisy = settings.input == Input::noise ||
                       (settings.input == Input::afterNoise && blocksRendered < settings.noiseBlocks);
    ++blocksRendered;
    for (int i = 0; i < count; ++i)
    {
        auto& buffer = buffers[static_cast<size_t> (i)];
        if (noisy)
        {
            // Instances read the table at evenly spread places, so no two hear the same input.
            const auto offset = (noisePosition + i * noisePeriod / count) % noisePeriod;
            for (int c = 0; c < stereo; ++c)
                buffer.copyFrom (c, 0, noise, c, offset, settings.blockSize);
        }
        else
        {
            buffer.clear();
        }
        processors[static_cast<size_t> (i)]->processBlock (buffer, midi);
    }
    // Keeps the position below noisePeriod, where the extra block covers every read.
    noisePosition = (noisePosition + settings.blockSize) % std::max (1, noisePeriod);
}
