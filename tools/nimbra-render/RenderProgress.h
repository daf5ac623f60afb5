#pragma once

#include <juce_core/juce_core.h>

// A progress bar on the terminal's error stream; silent when that stream is not a terminal,
// so logs and pipes stay clean.
class RenderProgress
{
public:
    explicit RenderProgress (juce::int64 totalSamples);

    void update (juce::int64 samplesDone);
    void finish();

private:
    static bool errorStreamIsTerminal();

    const juce::int64 total;
    const bool enabled;
    int lastPercent = -1;
};
