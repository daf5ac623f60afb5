/*
 * Draws a 40-character bar on the error stream. It is redrawn in place after a carriage return,
 * and only when the whole percentage changes. finish ends that line, but only if the bar was
 * enabled.
 */
#include "RenderProgress.h"

#include <iostream>

#if JUCE_WINDOWS
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{
constexpr int barWidth = 40;
constexpr int fullPercent = 100;
} // namespace

RenderProgress::RenderProgress (juce::int64 totalSamples)
    : total (totalSamples)
    , enabled (errorStreamIsTerminal())
{
}

// The framework has no terminal query, so this asks the C runtime directly.
bool RenderProgress::errorStreamIsTerminal()
{
#if JUCE_WINDOWS
    return _isatty (_fileno (stderr)) != 0;
#else
    return isatty (STDERR_FILENO) != 0;
#endif
}

void RenderProgress::update (juce::int64 samplesDone)
{
    // A total of zero or less would break the division below, so then nothing is drawn.
    if (!enabled || total <= 0)
        return;

    const auto percent = static_cast<int> (samplesDone * fullPercent / total);
    if (percent == lastPercent)
        return;
    lastPercent = percent;

    // At 25 percent, 25 × 40 / 100 fills 10 of the 40 characters.
    const auto filled = percent * barWidth / fullPercent;
    std::cerr << "\r[" << std::string (static_cast<size_t> (filled), '#')
              << std::string (static_cast<size_t> (barWidth - filled), '.') << "] " << percent << "%"
              << std::flush;
}

void RenderProgress::finish()
{
    if (enabled)
        std::cerr << '\n';
}
