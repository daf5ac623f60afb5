#pragma once

#include <juce_events/juce_events.h>

#include <optional>

namespace ql
{
// Keeps the message thread waiting between two messages while a processor is destroyed on
// another thread. An LV2 host frees an instance on a thread of its own while the plug-in's
// message thread keeps running: the value-tree state's timer writes the latest parameter values
// into the tree and calls the tree's listeners. Landing on a processor that is half destroyed,
// such a callback reads freed memory; and a timer stopped by its owner while its callback runs
// starts itself again and fires after its owner is gone.
//
// It is the processor's first base, so it is destroyed after every other base and member: the
// lock taken first thing in the most-derived destructor spans the whole teardown and is let go
// only once nothing of the processor is left. Nothing destroyed meanwhile may wait for the
// message thread.
class MessageThreadTeardownLock
{
public:
    MessageThreadTeardownLock() = default;
    MessageThreadTeardownLock (const MessageThreadTeardownLock&) = delete;
    MessageThreadTeardownLock& operator= (const MessageThreadTeardownLock&) = delete;

    // True where nothing on the message thread can run alongside this thread: on the message
    // thread itself, on a thread holding its lock, or where there is no message thread at all.
    static bool messageThreadIsHeld();

protected:
    ~MessageThreadTeardownLock() = default;

    // Called first thing by the most-derived destructor. Nothing to take where the message
    // thread is held already.
    void holdMessageThreadUntilDestroyed();

private:
    std::optional<juce::MessageManagerLock> teardownLock;
};
} // namespace ql
