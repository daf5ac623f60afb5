#include "engine/RenderCostModel.h"

namespace
{
// Running means follow each new measurement by these shares: the grains' cost per sample is a
// property of the machine and the settings, the pool's answer time changes with the load.
constexpr double costSmoothing = 1.0 / 16.0;
constexpr double answerSmoothing = 1.0 / 8.0;
constexpr double answerRecovery = 1.0 / 64.0;
// Blocks with fewer grain-samples are dominated by the clock reads and the loop overheads.
constexpr double minimumMeasuredWork = 1024.0;
// One answer longer than this (a worker descheduled for a while) counts as this long.
constexpr double longestAnswerSeconds = 1.0e-3;
// A serial block that took longer than this many times the estimate was most likely interrupted
// (the audio thread descheduled), and counts as this many times.
constexpr double largestCostStep = 2.0;
} // namespace

bool RenderCostModel::pays (double work, int threads) noexcept
{
    if (threads < 2)
        return false;

    const auto share = 1.0 - 1.0 / threads;
    const auto alone = work * ticksPerWork;
    const auto minimumSaving =
        static_cast<double> (juce::Time::secondsToHighResolutionTicks (minimumSavingSeconds));
    if ((alone - answerTicks) * share > minimumSaving)
        return true;

    const auto expected =
        static_cast<double> (juce::Time::secondsToHighResolutionTicks (expectedAnswerSeconds));
    if (answerTicks > expected && (alone - expected) * share > minimumSaving)
        answerTicks += answerRecovery * (expected - answerTicks);
    return false;
}

void RenderCostModel::renderedSerially (double work, juce::int64 ticks) noexcept
{
    if (work < minimumMeasuredWork)
        return;
    const auto measured = static_cast<double> (ticks) / work;
    if (ticksPerWork == 0.0)
        ticksPerWork = measured;
    else
        ticksPerWork += costSmoothing * (std::min (measured, largestCostStep * ticksPerWork) - ticksPerWork);
}

void RenderCostModel::renderedInParallel (juce::int64 ticks) noexcept
{
    const auto longest =
        static_cast<double> (juce::Time::secondsToHighResolutionTicks (longestAnswerSeconds));
    answerTicks += answerSmoothing * (std::min (static_cast<double> (ticks), longest) - answerTicks);
}
