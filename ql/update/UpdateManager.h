#pragma once

#include "ql/core/ProductIdentity.h"

#include <atomic>
#include <memory>
#include <optional>

namespace ql
{
// Asks the maker's web service once for the latest version of the product and raises
// updateAvailable when it is newer than this build. One manager is shared by every plug-in
// instance of the process; when the last instance lets go, the next instance created starts
// a new one, which asks again.
//
// Threads: the request runs on the manager's own background thread, which writes
// updateAvailable once; the editor reads it on the message thread. Releasing the last
// reference cancels a request still in flight and waits at most releaseWaitMs for the
// thread; a thread that has not ended by then is kept and joined when JUCE shuts down, so
// nothing of it outlives the module.
class UpdateManager : public juce::Thread
{
public:
    explicit UpdateManager (const ProductIdentity& identity);
    ~UpdateManager() override;

    // The process-wide manager, created (and its request started) when none is alive. A module
    // holds one product, so the identity only matters to the manager that is made.
    static std::shared_ptr<UpdateManager> getUpdateManager (const ProductIdentity& identity);

    // The service must be reached over https; plain http only on a loopback address.
    static bool isAllowedServiceUrl (const juce::String& url);
    static juce::String versionQueryUrl (const juce::String& serviceBaseUrl);

    std::atomic<bool> updateAvailable { false };

    static constexpr int releaseWaitMs = 1000;
    static constexpr int connectionTimeoutMs = 4000;
    // A version is a handful of characters; anything longer is not an answer.
    static constexpr int maxReplyBytes = 64;

private:
    struct Release;
    class Orphans;

    void run() override;
    std::optional<juce::String> fetchReply();
    void cancelRequest();

    const juce::String productName;
    const juce::String currentVersion;
    const juce::String baseUrl;
    juce::CriticalSection streamLock;
    juce::WebInputStream* activeStream = nullptr;
    bool cancelled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateManager)
};
} // namespace ql
