#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// One channel of juce::dsp::IIR::Filter<float> over a second-order coefficient set, computing
// the same samples with the same roundings, with its state in view: at rest, it turns zeros
// into +0 and stays at rest, so the output stage may leave a silent block as it is. Where the
// framework's filter snaps a tiny state to zero after each block, this one does so where its
// caller says, so that the caller can keep the snaps off the host's block boundaries.
//
// Each output sample waits for the one before it, so one filter over a stretch leaves the
// processor idle while that chain settles. A Recurrence holds the coefficients and the state as
// values, which no store into the samples can alias: several of them stepped in one loop (both
// filters of both channels) keep their chains in registers and overlap them, each computing
// exactly what process would.
//
// Threads: process on one thread at a time, while nobody writes the coefficients; it allocates
// nothing.
class SecondOrderFilter
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    // The framework's transposed direct form II, term for term.
    struct Recurrence
    {
        float processSample (float input) noexcept
        {
            const auto output = (input * b0) + lv1;
            lv1 = (input * b1) - (output * a1) + lv2;
            lv2 = (input * b2) - (output * a2);
            return output;
        }

        float b0, b1, b2, a1, a2;
        float lv1, lv2;
    };

    explicit SecondOrderFilter (Coefficients::Ptr coefficientsToUse);

    void reset() noexcept { state = {}; }
    // Filters the samples in place; with snapAfter, a state too small to matter becomes zero.
    void process (float* samples, int numSamples, bool snapAfter) noexcept;

    // The filter as it stands, to step sample by sample, and the state a run of steps ended in,
    // taken back (snapped when snapAfter is set, as process would).
    Recurrence start() const noexcept
    {
        const auto* c = coefficients->getRawCoefficients();
        return { c[b0Index], c[b1Index], c[b2Index], c[a1Index], c[a2Index], state[0], state[1] };
    }
    void finish (Recurrence recurrence, bool snapAfter) noexcept
    {
        if (snapAfter)
        {
            juce::dsp::util::snapToZero (recurrence.lv1);
            juce::dsp::util::snapToZero (recurrence.lv2);
        }
        state = { recurrence.lv1, recurrence.lv2 };
    }

    // True when a block of +0 would come out as +0 and leave the state as it is: the state is
    // zero, and +0 times b2 is +0 rather than -0 (b2 is positive in every low-pass and
    // high-pass design; every other term sums to +0 whatever the signs of its zeros).
    bool isAtRest() const noexcept;

private:
    // The raw coefficients of a normalised second-order set, in the framework's order.
    enum RawIndex
    {
        b0Index,
        b1Index,
        b2Index,
        a1Index,
        a2Index
    };

    Coefficients::Ptr coefficients;
    std::array<float, 2> state {};
};
