#pragma once

#include <vector>

// The raised-cosine fade every grain starts and ends with, tabulated once per sample rate.
//
// A grain takes its windows only at whole numbers of samples from its start or from its end, and
// only within the fade, so the values at 0 to floor(fadeLength) samples are every window a grain
// can ask for. The grain kernel loads them rather than evaluating the cosine approximation, with
// its two divisions, for every faded sample; default grains spend about half their samples in a
// fade. Each value is the same double the expression gives, so the output is the same bit for
// bit.
//
// Threads: prepare allocates, outside processing; afterwards the table is only read, by any
// number of render threads at once.
class FadeTable
{
public:
    static constexpr double fadeSeconds = 0.05;

    // Tabulates the fade for this sample rate.
    void prepare (double sampleRate);

    double getFadeLength() const noexcept { return fadeLength; }
    // The window at 0 to floor(getFadeLength()) samples from a grain's end.
    const double* data() const noexcept { return values.data(); }

    // The window at x samples from one end of a grain: a raised cosine over the fade, exactly 1
    // beyond it.
    static double windowAt (double x, double fadeLength) noexcept;

private:
    double fadeLength = 0.0;
    std::vector<double> values;
};
