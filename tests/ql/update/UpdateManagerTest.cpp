/*
 * Drives UpdateManager against LoopbackVersionServer instances. The tests check which service URLs
 * are accepted and that every instance built for one identity shares one manager, which sends a
 * single request. A new request is made only after every owner has released the manager. Releasing
 * the manager while the server stalls must return within releaseWaitMs. waitUntilFinished polls
 * isThreadRunning against a ten-second deadline, so a hung check fails the test instead of hanging
 * it.
 */
#include "ql/update/UpdateManager.h"
#include "tests/ql/update/LoopbackVersionServer.h"

#include <gtest/gtest.h>

namespace
{
using nimbra::test::LoopbackVersionServer;
using ql::UpdateManager;

constexpr int requestDeadlineMs = 10000;

// The plug-in's identity, pointed at a service of the test's choosing.
ql::ProductIdentity identityFor (const juce::String& serviceBaseUrl)
{
    // The first field appears as the product query parameter in the request line. The third is the
    // installed version that the replies below are compared with: "1.2.3" raises the flag and
    // "1.2.2" does not.
    return { "Nimbra", "QuillfenLabs", "1.2.2", serviceBaseUrl, {} };
}

std::shared_ptr<UpdateManager> managerFor (const juce::String& serviceBaseUrl)
{
    return UpdateManager::getUpdateManager (identityFor (serviceBaseUrl));
}

// Returns false if the check thread is still running when requestDeadlineMs has passed.
bool waitUntilFinished (const UpdateManager& manager)
{
    const auto deadline = juce::Time::getMillisecondCounter() + requestDeadlineMs;
    while (manager.isThreadRunning())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}
} // namespace

TEST (UpdateManager, AcceptsOnlyHttpsOrLoopbackHttp)
{
    struct Case
    {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        { "https://api.example.com", true },
        { "https://api.example.com:8443/v1", true },
        { "http://127.0.0.1:8080", true },
        { "http://127.3.2.1", true },
        { "http://localhost:9", true },
        { "http://[::1]:80", true },
        { "http://example.com", false },
        { "http://127.0.0.1.example.com", false },
        { "http://10.0.0.1", false },
        { "ftp://127.0.0.1", false },
        { "https://", false },
        { "", false },
        { "file:///etc/passwd", false },
        { "HTTP://example.com", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UpdateManager::isAllowedServiceUrl (c.url), c.allowed) << c.url;
}

TEST (UpdateManager, NewerVersionOnTheServiceRaisesTheFlagForEveryInstance)
{
    const LoopbackVersionServer server { "1.2.3" };
    const auto first = managerFor (server.baseUrl());
    const auto second = managerFor (server.baseUrl());
    // A second call while the first instance lives returns the same object, so no second thread or
    // request is started; the count below stays 1.
    ASSERT_EQ (first, second);
    ASSERT_TRUE (waitUntilFinished (*first));

    EXPECT_TRUE (first->updateAvailable.load());
    EXPECT_EQ (server.requestCount(), 1);
    // Shows the path and query the manager appends to the base URL, with the product name from the
    // identity.
    EXPECT_EQ (server.lastRequestLine(), "GET /product_version?product=Nimbra HTTP/1.1");
    EXPECT_EQ (first->getThreadName(), "Nimbra - Update Manager");
}

TEST (UpdateManager, SameOrOlderVersionsAndOversizedRepliesLeaveTheFlagDown)
{
    // Every reply must leave the flag down: an equal version, one with a trailing newline, a newer
    // number wrapped in markup, and a long reply whose leading parts are newer.
    for (const auto* reply : { "1.2.2", "1.2.2\n", "<html>1.3</html>",
                               "1.2.3.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0" })
    {
        const LoopbackVersionServer server { reply };
        const auto manager = managerFor (server.baseUrl());
        ASSERT_TRUE (waitUntilFinished (*manager));
        EXPECT_FALSE (manager->updateAvailable.load()) << reply;
        EXPECT_EQ (server.requestCount(), 1);
    }
}

TEST (UpdateManager, AsksAgainOnlyAfterEveryInstanceHasClosed)
{
    const LoopbackVersionServer server { "1.2.2" };
    auto first = managerFor (server.baseUrl());
    ASSERT_TRUE (waitUntilFinished (*first));
    auto second = managerFor (server.baseUrl());
    // The first manager is still alive, so the second call shares it and sends nothing.
    EXPECT_EQ (server.requestCount(), 1);

    // Releasing both owners drops the last reference, so the next call builds a fresh manager that
    // asks again, bringing the count to 2.
    first.reset();
    second.reset();
    const auto third = managerFor (server.baseUrl());
    ASSERT_TRUE (waitUntilFinished (*third));
    EXPECT_EQ (server.requestCount(), 2);
}

TEST (UpdateManager, ClosingWhileTheServerStallsDoesNotBlockTheHost)
{
    const LoopbackVersionServer server { "", true };
    auto manager = managerFor (server.baseUrl());
    const auto deadline = juce::Time::getMillisecondCounter() + requestDeadlineMs;
    // Waits until the request has arrived, so the release below happens while the manager's thread
    // waits on the stalled reply.
    while (server.requestCount() == 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
    ASSERT_EQ (server.requestCount(), 1);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    manager.reset();
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    constexpr double schedulingMarginMs = 300.0;
    // Releasing the last owner may wait up to releaseWaitMs; the extra 300 ms absorbs thread
    // scheduling.
    EXPECT_LT (elapsed, UpdateManager::releaseWaitMs + schedulingMarginMs);
}

TEST (UpdateManager, NeverSendsToADisallowedService)
{
    // Plain http to a non-loopback host fails isAllowedServiceUrl, so the thread must finish
    // without raising the flag.
    const auto manager = managerFor ("http://192.0.2.1");
    ASSERT_TRUE (waitUntilFinished (*manager));
    EXPECT_FALSE (manager->updateAvailable.load());
}
