/*
 * Finds steps by comparing snapshots of every normalised parameter value, or by pairing a
 * gesture's start and end, and keeps them as index, before and after triples. New steps go on the
 * undo list; undo and redo move the latest step between the lists under the lock and replay it
 * outside the lock.
 */
#include "ql/presets/ParameterHistory.h"

namespace ql
{
namespace
{
    bool onMessageThread()
    {
        return juce::MessageManager::existsAndIsCurrentThread();
    }
} // namespace

ParameterHistory::ParameterHistory (juce::AudioProcessor& processor, int maximumSteps)
    : parameters (processor.getParameters().begin(), processor.getParameters().end())
    , maxSteps (static_cast<size_t> (maximumSteps))
{
    // Indices in callbacks and steps are positions in this copy of the processor's parameter list.
    for (auto* parameter : parameters)
        parameter->addListener (this);
}

ParameterHistory::~ParameterHistory()
{
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

std::vector<float> ParameterHistory::values() const
{
    std::vector<float> current;
    for (const auto* parameter : parameters)
        current.push_back (parameter->getValue());
    return current;
}

ParameterHistory::Step ParameterHistory::difference (const std::vector<float>& before,
                                                     const std::vector<float>& after)
{
    Step step;
    // Compares only up to the shorter snapshot; equal values make no change, so a step holds just
    // what moved.
    for (size_t i = 0; i < std::min (before.size(), after.size()); ++i)
        if (before[i] != after[i])
            step.push_back ({ static_cast<int> (i), before[i], after[i] });
    return step;
}

void ParameterHistory::record (const std::function<void()>& change)
{
    const auto before = values();
    // The change runs between two snapshots; a change that moves nothing gives an empty step,
    // which push drops.
    change();
    push (difference (before, values()));
}

void ParameterHistory::presetAboutToLoad()
{
    // A second call before presetLoaded replaces the earlier snapshot.
    wholeChangeStart = values();
}

void ParameterHistory::presetLoaded()
{
    // exchange clears the snapshot, so a presetLoaded without a preceding presetAboutToLoad
    // records nothing.
    if (const auto before = std::exchange (wholeChangeStart, std::nullopt))
        push (difference (*before, values()));
}

void ParameterHistory::parameterGestureChanged (int index, bool gestureIsStarting)
{
    // Gestures made by undo or redo themselves, off the message thread, or with an index outside
    // the list are ignored.
    if (applying || !onMessageThread() || index < 0 || static_cast<size_t> (index) >= parameters.size())
        return;

    const auto now = parameters[static_cast<size_t> (index)]->getValue();
    if (gestureIsStarting)
    {
        // A repeated start overwrites the earlier value.
        gestureStarts[index] = now;
        return;
    }
    const auto start = gestureStarts.find (index);
    if (start == gestureStarts.end())
        return;
    const auto before = start->second;
    gestureStarts.erase (start);
    // A knob dragged from 0.2 and released at 0.2 records nothing.
    if (before != now)
        push ({ { index, before, now } });
}

void ParameterHistory::push (Step step)
{
    if (step.empty())
        return;
    const juce::ScopedLock scope (lock);
    undoSteps.push_back (std::move (step));
    // With the default bound of 100, the 101st step evicts the oldest.
    while (undoSteps.size() > maxSteps)
        undoSteps.pop_front();
    // Any new step makes the undone steps unreachable.
    redoSteps.clear();
}

bool ParameterHistory::canUndo() const
{
    const juce::ScopedLock scope (lock);
    return !undoSteps.empty();
}

bool ParameterHistory::canRedo() const
{
    const juce::ScopedLock scope (lock);
    return !redoSteps.empty();
}

void ParameterHistory::undo()
{
    if (const auto step = moveLatest (undoSteps, redoSteps))
        apply (*step, false);
}

void ParameterHistory::redo()
{
    if (const auto step = moveLatest (redoSteps, undoSteps))
        apply (*step, true);
}

std::optional<ParameterHistory::Step> ParameterHistory::moveLatest (std::deque<Step>& from,
                                                                    std::deque<Step>& to)
{
    const juce::ScopedLock scope (lock);
    if (from.empty())
        return std::nullopt;
    to.push_back (std::move (from.back()));
    from.pop_back();
    // Returns a copy, so the step can be applied after the lock is released.
    return to.back();
}

void ParameterHistory::clear()
{
    const juce::ScopedLock scope (lock);
    undoSteps.clear();
    redoSteps.clear();
}

// Each value as one complete gesture, so a host writing automation records it like any edit.
void ParameterHistory::apply (const Step& step, bool forwards)
{
    // The guard restores the flag on every exit.
    const juce::ScopedValueSetter<bool> applyingNow (applying, true);
    for (const auto& [index, before, after] : step)
    {
        auto* parameter = parameters[static_cast<size_t> (index)];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (forwards ? after : before);
        parameter->endChangeGesture();
    }
}
} // namespace ql
