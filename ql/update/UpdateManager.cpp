/*
 * Checks once, on a background thread, whether the web service offers a newer version.
 * getUpdateManager shares one manager per process through a weak slot. In run, the base URL is
 * checked, fetchReply reads a short reply, and isNewerVersion judges it. When the last reference
 * goes, Release cancels the request and hands a manager whose thread is still running to Orphans
 * instead of deleting it.
 */
#include "ql/update/UpdateManager.h"

#include "ql/update/VersionCheck.h"

#include <juce_events/juce_events.h>

#include <array>
#include <vector>

namespace ql
{
// Managers whose thread outlived the release wait. Their request was cancelled, so they end
// within moments; they are deleted once finished, and at the latest when JUCE shuts down,
// before the module can be unloaded.
class UpdateManager::Orphans : public juce::DeletedAtShutdown
{
public:
    // Waits on each kept thread for up to shutdownWaitMs before the vector deletes the managers;
    // clearing the instance keeps getInstance from returning this dying object.
    ~Orphans() override
    {
        for (auto& manager : managers)
            manager->waitForThreadToExit (shutdownWaitMs);
        clearSingletonInstance();
    }

    // Pruning finished managers on each adoption keeps the list to threads still running; the lock
    // guards it against releases arriving from several threads.
    void adopt (std::unique_ptr<UpdateManager> manager)
    {
        const juce::SpinLock::ScopedLockType lock (managersLock);
        removeFinished();
        managers.push_back (std::move (manager));
    }

    JUCE_DECLARE_SINGLETON_INLINE (Orphans, false)

private:
    void removeFinished()
    {
        std::erase_if (managers, [] (const auto& manager) { return !manager->isThreadRunning(); });
    }

    static constexpr int shutdownWaitMs = 5000;

    juce::SpinLock managersLock;
    std::vector<std::unique_ptr<UpdateManager>> managers;
};

struct UpdateManager::Release
{
    void operator() (UpdateManager* manager) const
    {
        // Exit is signalled and the stream cancelled before the wait, so a blocked connect or read
        // returns early; only a thread that ended within releaseWaitMs is deleted here, when owned
        // leaves scope.
        std::unique_ptr<UpdateManager> owned { manager };
        owned->signalThreadShouldExit();
        owned->cancelRequest();
        if (!owned->waitForThreadToExit (releaseWaitMs))
            Orphans::getInstance()->adopt (std::move (owned));
    }
};

namespace
{
    struct Slot
    {
        juce::SpinLock lock;
        // Weak, so the slot never keeps a manager alive; once every instance lets go it expires
        // and the next call builds a fresh manager.
        std::weak_ptr<UpdateManager> current;
    };

    Slot& processSlot()
    {
        static Slot slot;
        return slot;
    }
} // namespace

UpdateManager::UpdateManager (const ProductIdentity& identity)
    : juce::Thread (identity.productName + " - Update Manager")
    , productName (identity.productName)
    , currentVersion (identity.version)
    , baseUrl (identity.serviceBaseUrl)
{
}

UpdateManager::~UpdateManager()
{
    stopThread (releaseWaitMs);
}

std::shared_ptr<UpdateManager> UpdateManager::getUpdateManager (const ProductIdentity& identity)
{
    auto& slot = processSlot();
    const juce::SpinLock::ScopedLockType lock (slot.lock);
    if (auto manager = slot.current.lock())
        return manager;

    auto owned = std::make_unique<UpdateManager> (identity);
    // The custom deleter sends the last release through Release rather than a plain delete.
    std::shared_ptr<UpdateManager> manager { owned.release(), Release {} };
    manager->startThread (juce::Thread::Priority::background);
    slot.current = manager;
    return manager;
}

juce::String UpdateManager::versionQueryUrl (const juce::String& serviceBaseUrl)
{
    return serviceBaseUrl + "/product_version";
}

bool UpdateManager::isAllowedServiceUrl (const juce::String& url)
{
    const auto hostOf = [] (const juce::String& rest)
    {
        if (rest.startsWithChar ('['))
            return rest.upToFirstOccurrenceOf ("]", true, false);
        return rest.initialSectionNotContaining (":/?#");
    };

    if (url.startsWith ("https://"))
        return hostOf (url.fromFirstOccurrenceOf ("://", false, false)).isNotEmpty();
    if (!url.startsWith ("http://"))
        return false;

    const auto host = hostOf (url.fromFirstOccurrenceOf ("://", false, false)).toLowerCase();
    const auto isLoopbackV4 = host.startsWith ("127.") && host.containsOnly ("0123456789.") &&
                              juce::StringArray::fromTokens (host, ".", "").size() == 4;
    return host == "localhost" || host == "[::1]" || isLoopbackV4;
}

void UpdateManager::run()
{
    if (!isAllowedServiceUrl (baseUrl))
        return;

    if (const auto reply = fetchReply(); reply.has_value() && isNewerVersion (*reply, currentVersion))
        updateAvailable.exchange (true);
}

// The reply is read into a small fixed buffer and never logged or stored.
std::optional<juce::String> UpdateManager::fetchReply()
{
    const juce::URL url { versionQueryUrl (baseUrl) + "?product=" + productName };
    juce::WebInputStream stream { url, false };
    stream.withConnectionTimeout (connectionTimeoutMs);

    {
        const juce::ScopedLock lock (streamLock);
        // Checking the flag under the lock that cancelRequest also takes means a cancel that came
        // before registration stops the request here.
        if (cancelled)
            return std::nullopt;
        activeStream = &stream;
    }
    // Clears the pointer before the stream is destroyed, so cancelRequest never touches a stream
    // that is gone.
    const juce::ScopeGuard forgetStream { [this]
                                          {
                                              const juce::ScopedLock lock (streamLock);
                                              activeStream = nullptr;
                                          } };

    // An empty reply yields no pieces and so is never judged newer.
    if (!stream.connect (nullptr))
        return juce::String();

    // One spare byte tells an over-long reply apart: with maxReplyBytes at 64, receiving a 65th
    // byte returns nullopt, while exactly 64 bytes are accepted.
    std::array<char, maxReplyBytes + 1> buffer {};
    int received = 0;
    while (received < static_cast<int> (buffer.size()))
    {
        const auto count =
            stream.read (buffer.data() + received, static_cast<int> (buffer.size()) - received);
        if (count <= 0)
            break;
        received += count;
    }
    if (received > maxReplyBytes)
        return std::nullopt;

    return juce::String::fromUTF8 (buffer.data(), received);
}

void UpdateManager::cancelRequest()
{
    const juce::ScopedLock lock (streamLock);
    cancelled = true;
    if (activeStream != nullptr)
        activeStream->cancel();
}
} // namespace ql
