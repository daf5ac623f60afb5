#include "plugin/TailLength.h"

#include "engine/DelayMemory.h"
#include "engine/FeedbackDelay.h"
#include "parameters/ParameterIds.h"
#include "parameters/ParameterTable.h"

#include <cmath>
#include <limits>

namespace
{
// The wet filters keep ringing after the grains fall silent. Their slowest setting, a 10 Hz
// cut-off at Q 0.6, decays by a factor e every 19 ms, so from full scale the ringing falls
// below the smallest normal float, where flush-to-zero ends it, within 88 such steps (1.7 s).
// The rest of this allowance covers the few samples by which interpolating reads reach past
// the echo line's and the memory's nominal lengths.
constexpr double filterRingDownSeconds = 2.0;
} // namespace

TailLength::TailLength (juce::AudioProcessorValueTreeState& parameters)
    : feedback1 (parameters, ParameterIds::feedback1)
    , feedback2 (parameters, ParameterIds::feedback2)
    , freeze (parameters, ParameterIds::freeze)
{
}

double TailLength::seconds (double sampleRate) const noexcept
{
    if (!(sampleRate > 0.0))
        return 0.0;
    if (feedback1.load() > 0.0f || feedback2.load() > 0.0f || freeze.load() != 0.0f)
        return std::numeric_limits<double>::infinity();
    return drainSeconds (sampleRate);
}

double TailLength::drainSeconds (double sampleRate) noexcept
{
    // The echo stage's feedback follows its control with a one-pole glide, falling by a factor
    // e every smoothing time constant; from the highest setting it needs this many to fall
    // below the smallest normal float, which flush-to-zero turns into an exact zero.
    const auto feedbackGlideSeconds = std::log (static_cast<double> (ParameterTable::maxFeedback) /
                                                static_cast<double> (std::numeric_limits<float>::min())) *
                                      FeedbackDelay::smoothingSeconds;

    const auto memorySeconds = static_cast<double> (DelayMemory::memorySeconds) +
                               static_cast<double> (DelayMemory::guardSamples) / sampleRate;

    return feedbackGlideSeconds + FeedbackDelay::maxDelaySeconds + memorySeconds + filterRingDownSeconds;
}
