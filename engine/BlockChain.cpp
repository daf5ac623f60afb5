#include "engine/BlockChain.h"

#include "engine/SilentSamples.h"

namespace
{
constexpr double gainRampSeconds = 0.01;
constexpr int stereo = 2;

void sizeAndClear (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != numSamples)
        buffer.setSize (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), numSamples);
}

juce::dsp::AudioBlock<float> blockOf (juce::AudioBuffer<float>& buffer, int numSamples)
{
    return juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, static_cast<size_t> (numSamples));
}
} // namespace

BlockChain::BlockChain() = default;

void BlockChain::prepare (const juce::dsp::ProcessSpec& hostSpec, const Layout& busLayout)
{
    layout = busLayout;
    const auto numChannels = juce::jmax (1, static_cast<int> (hostSpec.numChannels));
    const auto maxBlockSize = juce::jmax (1, static_cast<int> (hostSpec.maximumBlockSize));
    const juce::dsp::ProcessSpec spec { hostSpec.sampleRate, static_cast<juce::uint32> (maxBlockSize),
                                        static_cast<juce::uint32> (numChannels) };

    sizeAndClear (mainBuffer, numChannels, maxBlockSize);
    sizeAndClear (wetBuffer, numChannels, maxBlockSize);
    sizeAndClear (scratchBuffer, numChannels, maxBlockSize);

    echo.prepare (spec);
    renderPool->start();
    engine.prepare (spec);

    inputGain.prepare (spec);
    outputGain.prepare (spec);
    inputGain.setRampDurationSeconds (gainRampSeconds);
    outputGain.setRampDurationSeconds (gainRampSeconds);
    lastMix.reset();
    lastPreWidth.reset();
}

std::optional<BlockChain::Levels> BlockChain::process (const juce::dsp::AudioBlock<float>& host,
                                                       const EngineSettings& settings) noexcept
{
    if (host.getNumSamples() == 0 || mainBuffer.getNumSamples() == 0)
        return {};

    // Relaxed: the flag carries no data (see its declaration); exchange, since taking it clears it.
    //
    // While "Freeze" holds the recording, the held sound is the user's until they let it go: the
    // clear (the start of a preset load) leaves it, and the grains play it with the new settings.
    if (clearRequested.exchange (false, std::memory_order_relaxed))
    {
        if (!settings.freeze)
            engine.clear();
        echo.reset();
    }

    // A non-finite input sample would poison ten seconds of delay memory and every later grain.
    // A block of zeros holds none, and the one pass that shows it is all a silent block reads.
    const auto hostSilent = SilentSamples::holdsOnlyZeros (host);
    if (!hostSilent)
        replaceNonFiniteSamples (host);

    inputGain.setGainLinear (settings.inputGain);
    outputGain.setGainLinear (settings.outputGain);

    const auto ramps = rampsFor (settings, static_cast<int> (host.getNumSamples()));
    Levels levels;
    const auto pieceLength = static_cast<size_t> (mainBuffer.getNumSamples());
    for (size_t start = 0; start < host.getNumSamples(); start += pieceLength)
    {
        const auto length = std::min (pieceLength, host.getNumSamples() - start);
        auto pieceSettings = settings;
        if (settings.hostSample.has_value())
            pieceSettings.hostSample = *settings.hostSample + static_cast<std::int64_t> (start);
        levels = processPiece (host.getSubBlock (start, length), hostSilent, pieceSettings,
                               ramps.shiftedBy (static_cast<int> (start)));
    }
    lastMix = settings.mix;
    lastPreWidth = settings.preWidth;
    return levels;
}

BlockChain::Ramps BlockChain::rampsFor (const EngineSettings& settings, int blockLength) const noexcept
{
    const auto mixFrom = lastMix.value_or (settings.mix);
    const auto widthFrom = lastPreWidth.value_or (settings.preWidth);
    return { { std::sqrt (1.0f - mixFrom), std::sqrt (1.0f - settings.mix), 0, blockLength },
             { std::sqrt (mixFrom), std::sqrt (settings.mix), 0, blockLength },
             { widthFrom, settings.preWidth, 0, blockLength } };
}

BlockChain::Levels BlockChain::processPiece (const juce::dsp::AudioBlock<float>& host, bool hostSilent,
                                             const EngineSettings& settings, const Ramps& ramps) noexcept
{
    if (canPassSilence (host, hostSilent))
    {
        passSilence (host, settings);
        return {};
    }

    const auto numSamples = static_cast<int> (host.getNumSamples());
    const auto main = blockOf (mainBuffer, numSamples);
    const auto wet = blockOf (wetBuffer, numSamples);
    main.clear();
    main.copyFrom (host);

    Levels levels;
    auto mainForGain = main;
    inputGain.process (juce::dsp::ProcessContextReplacing<float> { mainForGain });
    // A block of zeros reads 0 on either meter, without a pass over it.
    levels.input = hostSilent ? 0.0f : levelOf (mainBuffer, layout.inputChannels, numSamples);

    if (layout.outputChannels == stereo && main.getNumChannels() >= stereo)
        applyPreWidth (main, ramps.preWidth);

    echo.process (main, settings.delay.samples, settings.echoFeedback);
    engine.process (main, wet, settings);

    levels.output = engine.producedSilence()
                        ? 0.0f
                        : levelOf (wetBuffer, layout.outputChannels, numSamples) * outputGain.getGainLinear();

    for (size_t channel = 0; channel < host.getNumChannels(); ++channel)
    {
        applyGain (host.getChannelPointer (channel), numSamples, ramps.dryGain);
        if (channel < wet.getNumChannels())
            applyGain (wet.getChannelPointer (channel), numSamples, ramps.wetGain);
    }

    auto wetForGain = wet;
    outputGain.process (juce::dsp::ProcessContextReplacing<float> { wetForGain });

    const auto channels = std::min (host.getNumChannels(), wet.getNumChannels());
    for (size_t channel = 0; channel < channels; ++channel)
        juce::FloatVectorOperations::add (host.getChannelPointer (channel), wet.getChannelPointer (channel),
                                          numSamples);
    return levels;
}

// hostSilent: the whole host block, this piece included, is known to hold only zeros.
bool BlockChain::canPassSilence (const juce::dsp::AudioBlock<float>& host, bool hostSilent) const noexcept
{
    return skipsSilence && !inputGain.isSmoothing() && !outputGain.isSmoothing() && echo.isSilent() &&
           engine.canPassSilence (static_cast<size_t> (wetBuffer.getNumChannels())) &&
           (hostSilent || SilentSamples::holdsOnlyZeros (host));
}

// The engine's +0 stays +0 through the mix and the output gain (neither is negative), and the
// input's zeros times the dry gain plus +0 give +0; a channel without grains keeps its zeros.
void BlockChain::passSilence (const juce::dsp::AudioBlock<float>& host,
                              const EngineSettings& settings) noexcept
{
    const auto numSamples = static_cast<int> (host.getNumSamples());
    echo.passSilence (numSamples, settings.delay.samples, settings.echoFeedback);
    engine.passSilence (static_cast<size_t> (wetBuffer.getNumChannels()), numSamples, settings);

    const auto withGrains =
        std::min (host.getNumChannels(), static_cast<size_t> (wetBuffer.getNumChannels()));
    host.getSubsetChannelBlock (0, withGrains).clear();
}

// Mid/side: 1 keeps the image, 0 folds it to the mono sum, 2 leaves only the side signal.
void BlockChain::applyPreWidth (const juce::dsp::AudioBlock<float>& main, const BlockRamp& width) noexcept
{
    const auto numSamples = static_cast<int> (main.getNumSamples());
    auto* left = main.getChannelPointer (0);
    auto* right = main.getChannelPointer (1);
    auto* mid = scratchBuffer.getWritePointer (0);
    auto* side = scratchBuffer.getWritePointer (1);

    const auto apply = [&] (int i, float w)
    {
        mid[i] = (left[i] + right[i]) * (1.0f - w);
        side[i] = (left[i] - right[i]) * w;
        left[i] = mid[i] + side[i];
        right[i] = mid[i] - side[i];
    };
    if (width.isConstant())
    {
        const auto w = width.to * 0.5f;
        for (int i = 0; i < numSamples; ++i)
            apply (i, w);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            apply (i, width.at (i) * 0.5f);
    }
}

void BlockChain::applyGain (float* samples, int numSamples, const BlockRamp& gain) noexcept
{
    if (gain.isConstant())
    {
        juce::FloatVectorOperations::multiply (samples, gain.to, numSamples);
        return;
    }
    for (int i = 0; i < numSamples; ++i)
        samples[i] *= gain.at (i);
}

// The mean of the channels' RMS levels over the first numChannels channels, divided by the
// input channel count; channels the buffer lacks count as silent. No inputs read 0.
//
// Each channel's sum of squares is one chain of dependent additions; two channels summed in one
// pass overlap their chains, and each still adds its samples in order.
float BlockChain::levelOf (const juce::AudioBuffer<float>& buffer, int numChannels,
                           int numSamples) const noexcept
{
    const auto inputs = layout.inputChannels;
    if (numSamples < 1 || inputs <= 0)
        return 0.0f;

    const auto rms = [numSamples] (double squares) { return std::sqrt (squares / numSamples); };
    const auto channels = std::min (numChannels, buffer.getNumChannels());
    double sum = 0.0;
    int channel = 0;
    for (; channel + 1 < channels; channel += 2)
    {
        const auto* first = buffer.getReadPointer (channel);
        const auto* second = buffer.getReadPointer (channel + 1);
        double firstSquares = 0.0;
        double secondSquares = 0.0;
        for (int i = 0; i < numSamples; ++i)
        {
            firstSquares += static_cast<double> (first[i] * first[i]);
            secondSquares += static_cast<double> (second[i] * second[i]);
        }
        sum += rms (firstSquares);
        sum += rms (secondSquares);
    }
    if (channel < channels)
    {
        const auto* samples = buffer.getReadPointer (channel);
        double squares = 0.0;
        for (int i = 0; i < numSamples; ++i)
            squares += static_cast<double> (samples[i] * samples[i]);
        sum += rms (squares);
    }
    return static_cast<float> (sum / inputs);
}

void BlockChain::replaceNonFiniteSamples (const juce::dsp::AudioBlock<float>& block) noexcept
{
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* samples = block.getChannelPointer (channel);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            if (!std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }
}

void BlockChain::requestClear() noexcept
{
    clearRequested.store (true, std::memory_order_relaxed);
}
