#include "engine/SecondOrderFilter.h"

namespace
{
// The raw coefficients of a normalised second-order set, in the framework's order.
enum Coefficient
{
    b0,
    b1,
    b2,
    a1,
    a2
};
} // namespace

SecondOrderFilter::SecondOrderFilter (Coefficients::Ptr coefficientsToUse)
    : coefficients (std::move (coefficientsToUse))
{
}

// The framework's transposed direct form II, term for term.
void SecondOrderFilter::process (float* samples, int numSamples, bool snapAfter) noexcept
{
    const auto* c = coefficients->getRawCoefficients();
    auto lv1 = state[0];
    auto lv2 = state[1];
    for (int i = 0; i < numSamples; ++i)
    {
        const auto input = samples[i];
        const auto output = (input * c[b0]) + lv1;
        samples[i] = output;
        lv1 = (input * c[b1]) - (output * c[a1]) + lv2;
        lv2 = (input * c[b2]) - (output * c[a2]);
    }
    if (snapAfter)
    {
        juce::dsp::util::snapToZero (lv1);
        juce::dsp::util::snapToZero (lv2);
    }
    state = { lv1, lv2 };
}

bool SecondOrderFilter::isAtRest() const noexcept
{
    const auto* c = coefficients->getRawCoefficients();
    return state[0] == 0.0f && state[1] == 0.0f && c[b2] >= 0.0f;
}
