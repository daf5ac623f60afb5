#include "tests/support/MessageLoop.h"

#include <juce_events/juce_events.h>

// The shared framework build keeps modal loops off, so MessageManager::runDispatchLoopUntil
// does not exist; this is the function it and the framework's own Linux plug-in message
// thread use to deliver one message.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace nimbra::test
{
void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace nimbra::test
