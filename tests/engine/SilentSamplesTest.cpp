#include "engine/SilentSamples.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

// One sample anywhere in a run (a whole chunk's start or end, the short tail after the last
// chunk) makes it sound; zeros of either sign alone are silence.
TEST (SilentSamples, OneSampleAnywhereIsSoundAndZerosOfEitherSignAreNot)
{
    struct Case
    {
        size_t length;
        int position; // of the one sample, -1 for none
        float value;
        bool silent;
    };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto tiniest = std::numeric_limits<float>::denorm_min();
    const Case cases[] = {
        { 0, -1, 0.0f, true },        { 256, -1, 0.0f, true },
        { 256, 0, -0.0f, true },      { 300, 299, -0.0f, true },
        { 256, 0, 0.5f, false },      { 256, 63, 0.5f, false },
        { 256, 64, -1.0f, false },    { 256, 255, 0.5f, false },
        { 300, 299, tiniest, false }, { 70, 65, nan, false },
        { 7, 6, -tiniest, false },    { 300, 10, std::numeric_limits<float>::infinity(), false },
    };
    for (const auto& c : cases)
    {
        std::vector<float> samples (c.length, 0.0f);
        for (size_t i = 0; i < c.length; i += 3)
            samples[i] = -0.0f;
        if (c.position >= 0)
            samples[static_cast<size_t> (c.position)] = c.value;
        EXPECT_EQ (SilentSamples::holdsOnlyZeros (samples.data(), c.length), c.silent)
            << c.length << " samples, " << c.value << " at " << c.position;
    }
}
