#pragma once

#include <juce_core/juce_core.h>

// A progress bar on the terminal's error stream; silent when that stream is not a terminal,
// so logs and pipes stay clean.
class RenderProgress
{
public:
    explicit RenderProgress (int totalSamples);

    void update (int samplesDone);
    void finish();

private:
    static bool errorStreamIsTerminal();

    const int total;
    const bool enabled;
    int lastPercent = -1;
};
