/*
 * Takes the message-manager lock for a teardown unless this thread already keeps the message
 * thread still.
 */
#include "ql/audio/MessageThreadTeardownLock.h"

namespace ql
{
bool MessageThreadTeardownLock::messageThreadIsHeld()
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager();
}

void MessageThreadTeardownLock::holdMessageThreadUntilDestroyed()
{
    if (!messageThreadIsHeld())
        teardownLock.emplace();
}
} // namespace ql
