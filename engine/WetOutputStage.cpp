#include "engine/WetOutputStage.h"

#include "engine/RenderWorkerPool.h"
#include "parameters/ParameterTable.h"

namespace
{
// The coefficients a fresh engine starts with. The low-pass is designed at 20 kHz although its
// glide starts at the parameter's 22 kHz: it keeps this design until its cutoff first moves.
constexpr float initialLowPassHz = 20000.0f;
constexpr float glideSeconds = 0.05f;
// Preparing glides both cutoffs back to their open ends by one step of this length.
constexpr int prepareGlideSamples = 32;
// A worker that took a channel is given this long beyond twice what the caller needed for its
// own before the caller processes that channel itself.
constexpr double takeOverSlackSeconds = 20.0e-6;
constexpr double takeOverChannels = 2.0;
} // namespace

WetOutputStage::WetOutputStage (RenderWorkerPool& pool)
    : renderPool (pool)
    , lowPass (
          Coefficients::makeLowPass (CutoffGlide::initialDesignRate, initialLowPassHz, CutoffGlide::filterQ))
    , highPass (Coefficients::makeHighPass (CutoffGlide::initialDesignRate, ParameterTable::minCutoffHz,
                                            CutoffGlide::filterQ))
    , lowPassGlide (CutoffGlide::Shape::lowPass, ParameterTable::maxCutoffHz)
    , highPassGlide (CutoffGlide::Shape::highPass, ParameterTable::minCutoffHz)
    , workerLowPass (new Coefficients (*lowPass))
    , workerHighPass (new Coefficients (*highPass))
{
}

WetOutputStage::~WetOutputStage()
{
    renderPool.release (*this);
}

// A stage per channel, as a multi-channel processor would hold one filter and one envelope per
// channel; stages survive a new preparation and start again from silence. The glide step that
// opens the cutoffs still has the previous preparation's length (none before the first, which
// makes it reach its target at once).
void WetOutputStage::prepare (const juce::dsp::ProcessSpec& spec, int sampleRateInt)
{
    renderPool.release (*this);
    sampleRate = static_cast<double> (sampleRateInt);

    const auto wanted = static_cast<size_t> (spec.numChannels);
    channels.resize (std::min (channels.size(), wanted));
    while (channels.size() < wanted)
        channels.push_back (std::make_unique<ChannelOutputStage> (lowPass, highPass));
    for (auto& channel : channels)
        channel->prepare (spec);

    while (workerChannels.size() < wanted)
        workerChannels.push_back (std::make_unique<ChannelOutputStage> (workerLowPass, workerHighPass));
    workerSamples.setSize (static_cast<int> (wanted), static_cast<int> (spec.maximumBlockSize));
    workerChannelSamples.assign (workerSamples.getArrayOfWritePointers(),
                                 workerSamples.getArrayOfWritePointers() + wanted);
    outputChannels.assign (wanted, nullptr);

    glide (ParameterTable::maxCutoffHz, ParameterTable::minCutoffHz, prepareGlideSamples);
    glideSamples = static_cast<float> (static_cast<double> (glideSeconds) * sampleRate);
}

void WetOutputStage::glide (float lowPassHz, float highPassHz, int numSamples) noexcept
{
    lowPassGlide.step (*lowPass, lowPassHz, numSamples, glideSamples, sampleRate);
    highPassGlide.step (*highPass, highPassHz, numSamples, glideSamples, sampleRate);
}

void WetOutputStage::process (const juce::dsp::AudioBlock<float>& output, bool mayUsePool) noexcept
{
    const auto numChannels = std::min (output.getNumChannels(), channels.size());
    if (mayUsePool && processInParallel (output, numChannels))
        return;
    for (size_t channel = 0; channel < numChannels; ++channel)
        channels[channel]->process (output.getSingleChannelBlock (channel));
}

// One channel an item, when a worker is awake to take one; false (having processed nothing)
// otherwise.
bool WetOutputStage::processInParallel (const juce::dsp::AudioBlock<float>& output,
                                        size_t numChannels) noexcept
{
    const auto numSamples = static_cast<int> (output.getNumSamples());
    if (numChannels < 2 || numSamples < minimumParallelSamples ||
        numSamples > workerSamples.getNumSamples() || !renderPool.hasAwakeWorker() || !isIdle())
        return false;

    // Sets made by the same design have the same length.
    juce::FloatVectorOperations::copy (workerLowPass->getRawCoefficients(), lowPass->getRawCoefficients(),
                                       static_cast<int> (lowPass->coefficients.size()));
    juce::FloatVectorOperations::copy (workerHighPass->getRawCoefficients(), highPass->getRawCoefficients(),
                                       static_cast<int> (highPass->coefficients.size()));
    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        outputChannels[channel] = output.getChannelPointer (channel);
        workerChannels[channel]->copyStateFrom (*channels[channel]);
        juce::FloatVectorOperations::copy (workerChannelSamples[channel], outputChannels[channel],
                                           numSamples);
    }
    sharedSamples = numSamples;

    const auto takeOverAfter = static_cast<juce::int64> (
        takeOverChannels * callerTicksPerSample * numSamples +
        static_cast<double> (juce::Time::secondsToHighResolutionTicks (takeOverSlackSeconds)));
    if (!renderPool.run (*this, static_cast<int> (numChannels), takeOverAfter).has_value())
        return false;

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        if (laneOf (static_cast<int> (channel)) != Lane::worker)
            continue;
        channels[channel]->copyStateFrom (*workerChannels[channel]);
        juce::FloatVectorOperations::copy (outputChannels[channel], workerChannelSamples[channel],
                                           numSamples);
    }
    return true;
}

// The caller processes its channel where it is; a worker, its own copy.
void WetOutputStage::renderItem (int item, Lane lane) noexcept
{
    const auto channel = static_cast<size_t> (item);
    if (lane == Lane::caller)
    {
        const auto start = juce::Time::getHighResolutionTicks();
        float* samples[] = { outputChannels[channel] };
        channels[channel]->process ({ samples, 1, static_cast<size_t> (sharedSamples) });
        callerTicksPerSample =
            static_cast<double> (juce::Time::getHighResolutionTicks() - start) / sharedSamples;
        return;
    }
    float* samples[] = { workerChannelSamples[channel] };
    workerChannels[channel]->process ({ samples, 1, static_cast<size_t> (sharedSamples) });
}

bool WetOutputStage::isAtRest (size_t numChannels) const noexcept
{
    for (size_t channel = 0; channel < std::min (numChannels, channels.size()); ++channel)
        if (!channels[channel]->isAtRest())
            return false;
    return true;
}

void WetOutputStage::passSilence (size_t numChannels, int numSamples) noexcept
{
    for (size_t channel = 0; channel < std::min (numChannels, channels.size()); ++channel)
        channels[channel]->passSilence (numSamples);
}
