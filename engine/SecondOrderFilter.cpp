/*
 * Runs the framework's recurrence on copies of the coefficients and state, then stores back the
 * state it ended in.
 */
#include "engine/SecondOrderFilter.h"

SecondOrderFilter::SecondOrderFilter (Coefficients::Ptr coefficientsToUse)
    : coefficients (std::move (coefficientsToUse))
{
}

void SecondOrderFilter::process (float* samples, int numSamples, bool snapAfter) noexcept
{
    auto recurrence = start();
    for (int i = 0; i < numSamples; ++i)
        samples[i] = recurrence.processSample (samples[i]);
    // Without finish, the next block would start again from the old state.
    finish (recurrence, snapAfter);
}

bool SecondOrderFilter::isAtRest() const noexcept
{
    const auto* c = coefficients->getRawCoefficients();
    return state[0] == 0.0f && state[1] == 0.0f && c[b2Index] >= 0.0f;
}
