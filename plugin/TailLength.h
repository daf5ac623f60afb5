#pragma once

#include "plugin/LiveParameter.h"

// How long the plug-in can still sound after its input falls silent: the answer to the
// host's tail question.
//
// While either feedback control is above zero, sound can go round for ever ("Feedback 1"
// through the echo line, "Feedback 2" through the delay memory and the grains), and while
// "Freeze" holds the memory the grains play it for ever, so the tail is infinite. With both at zero, whatever
// is left drains through the stages in turn: the echo stage's feedback glides to exactly zero, the echo line
// gives back what it still holds, the delay memory is overwritten with silence within one length, and the wet
// filters ring down. A grain only replays the memory, so however long it lasts it adds nothing once the
// memory is silent. The finite tail is the sum of those spans, whatever happened before.
//
// The answer follows the controls when the host asks. VST3 has no way to tell a host that
// the tail changed (JUCE's wrapper maps infinity to kInfiniteTail when asked), and forcing a
// re-read through a latency change would restart the host's audio on every turn of a knob.
// A host that keeps the value it read at activation therefore misses only a feedback raised
// afterwards; a feedback lowered afterwards is covered, since the finite tail assumes the
// highest feedback glided down from the moment the input stopped.
//
// Threads: seconds() reads three atomic parameter values and may run on any thread.
class TailLength
{
public:
    explicit TailLength (juce::AudioProcessorValueTreeState& parameters);

    // Infinity while a feedback recirculates or the memory is frozen; 0 before the first preparation (no rate
    // yet), when nothing has been recorded that could sound.
    double seconds (double sampleRate) const noexcept;

private:
    static double drainSeconds (double sampleRate) noexcept;

    LiveParameter feedback1;
    LiveParameter feedback2;
    LiveParameter freeze;
};
