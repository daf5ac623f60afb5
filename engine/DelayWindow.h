#pragma once

#include "parameters/ParameterIds.h"
#include "parameters/ParameterTable.h"

// The stretch of the past that new grains start from, [(1 - warp) d, (1 + warp) d] samples for a
// delay d capped at four seconds, neither end closer than 2048 samples, and the curve that
// "Delay-Warp" lays over the grains' gain across it. Worked out once per block.
struct DelayWindow
{
    int nearDelay = minimumDelaySamples;
    int farDelay = minimumDelaySamples;
    float warpCurve = 0.0f;

    // sampleRate is the engine's whole-number rate.
    static DelayWindow of (double delaySeconds, float warp, double sampleRate) noexcept;

    static constexpr int minimumDelaySamples = 2048;
    // Grains reach no further back than the longest free "Delay", also when a slow tempo makes
    // a synced delay longer.
    static constexpr float maxDelaySeconds = ParameterTable::maxOf (ParameterIds::delay);
};
