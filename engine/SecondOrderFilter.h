#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// One channel of juce::dsp::IIR::Filter<float> over a second-order coefficient set, computing
// the same samples with the same roundings, with its state in view: at rest, it turns zeros
// into +0 and stays at rest, so the output stage may leave a silent block as it is. Where the
// framework's filter snaps a tiny state to zero after each block, this one does so where its
// caller says, so that the caller can keep the snaps off the host's block boundaries.
//
// Threads: process on one thread at a time, while nobody writes the coefficients; it allocates
// nothing.
class SecondOrderFilter
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    explicit SecondOrderFilter (Coefficients::Ptr coefficientsToUse);

    void reset() noexcept { state = {}; }
    // Filters the samples in place; with snapAfter, a state too small to matter becomes zero.
    void process (float* samples, int numSamples, bool snapAfter) noexcept;

    // True when a block of +0 would come out as +0 and leave the state as it is: the state is
    // zero, and +0 times b2 is +0 rather than -0 (b2 is positive in every low-pass and
    // high-pass design; every other term sums to +0 whatever the signs of its zeros).
    bool isAtRest() const noexcept;

private:
    Coefficients::Ptr coefficients;
    std::array<float, 2> state {};
};
