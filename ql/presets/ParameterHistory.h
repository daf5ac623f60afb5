#pragma once

#include "ql/presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace ql
{
// Undo and redo of what the user does to the parameters in the editor. Each gesture on a
// control is one step (a knob dragged from press to release, a click, a typed value), and so is
// a change made as a whole (a preset load, a switch of the compared sets). A step keeps each
// changed parameter's value before and after; host automation makes no gestures and never
// enters the history. It keeps the latest steps up to a bound, for as long as the processor
// that owns it lives (not with the project).
//
// Preset loads are steps while it listens to the preset library (the editor attaches it while
// it is open, as it does its preset bar).
//
// Threads: the message thread, where controls make their gestures; gestures reported on any
// other thread are not the user's and are ignored. clear may come from a host's thread of its
// own (a state restore), so the steps are kept under a lock.
class ParameterHistory : public PresetLibrary::Listener, private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int defaultMaxSteps = 100;

    explicit ParameterHistory (juce::AudioProcessor& processor, int maxSteps = defaultMaxSteps);
    ~ParameterHistory() override;

    ParameterHistory (const ParameterHistory&) = delete;
    ParameterHistory& operator= (const ParameterHistory&) = delete;

    // A change made as a whole, recorded as one step when it changed anything.
    void record (const std::function<void()>& change);

    bool canUndo() const;
    bool canRedo() const;
    // The parameters go back to (or forward to) their values around the step, as a user edit the
    // host is told about.
    void undo();
    void redo();
    // Forgets every step: the values they return to belong to another sound.
    void clear();

    void presetAboutToLoad() override;
    void presetLoaded() override;
    void presetCleared() override {}
    void presetEdited() override {}

private:
    struct Change
    {
        int index;
        float before;
        float after;
    };
    using Step = std::vector<Change>;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool gestureIsStarting) override;

    std::vector<float> values() const;
    static Step difference (const std::vector<float>& before, const std::vector<float>& after);
    void push (Step step);
    // Takes the latest step from one list to the other, and returns it.
    std::optional<Step> moveLatest (std::deque<Step>& from, std::deque<Step>& to);
    void apply (const Step& step, bool forwards);

    const std::vector<juce::AudioProcessorParameter*> parameters;
    const size_t maxSteps;
    juce::CriticalSection lock;
    std::deque<Step> undoSteps;
    std::deque<Step> redoSteps;
    // The value each parameter had when its gesture began, and all values when a whole change
    // (a preset load) began.
    std::map<int, float> gestureStarts;
    std::optional<std::vector<float>> wholeChangeStart;
    // Set while undo or redo give the parameters their values, which are no new step.
    bool applying = false;
};
} // namespace ql
