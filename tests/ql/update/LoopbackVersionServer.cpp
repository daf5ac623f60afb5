/*
 * Runs a one-thread HTTP responder on a loopback port picked by the system. The constructor binds
 * the listener and starts the thread. run() accepts one connection at a time and passes it to
 * answer(), which reads up to the end of the headers, stores the request line under lineLock and
 * counts the request. It then either sends the fixed body or holds the connection open until the
 * thread is told to exit. The destructor signals exit and closes the listener before stopping the
 * thread, so a waiting accept can end.
 */
#include "tests/ql/update/LoopbackVersionServer.h"

namespace nimbra::test
{
namespace
{
    // Bounds each readiness wait and each stall sleep, so a request to exit is noticed within
    // about 20 ms.
    constexpr int pollMs = 20;
    constexpr int maxRequestBytes = 4096;
} // namespace

LoopbackVersionServer::LoopbackVersionServer (juce::String replyBody, bool stall)
    : juce::Thread ("Loopback version server")
    , body (std::move (replyBody))
    , stalls (stall)
{
    // Port 0 lets the system choose a free port; baseUrl reads the bound port back.
    if (!listener.createListener (0, "127.0.0.1"))
        throw std::runtime_error ("cannot listen on 127.0.0.1");
    startThread();
}

LoopbackVersionServer::~LoopbackVersionServer()
{
    signalThreadShouldExit();
    listener.close();
    stopThread (5000);
}

juce::String LoopbackVersionServer::baseUrl() const
{
    return "http://127.0.0.1:" + juce::String (listener.getBoundPort());
}

juce::String LoopbackVersionServer::lastRequestLine() const
{
    const juce::ScopedLock lock (lineLock);
    return requestLine;
}

void LoopbackVersionServer::run()
{
    while (!threadShouldExit())
    {
        const std::unique_ptr<juce::StreamingSocket> connection { listener.waitForNextConnection() };
        if (connection == nullptr)
            continue;
        answer (*connection);
    }
}

void LoopbackVersionServer::answer (juce::StreamingSocket& connection)
{
    juce::MemoryOutputStream request;
    char chunk[512];
    // Reading stops at the blank line that ends the headers, at 4096 bytes, or on exit; a request
    // body is never read.
    while (!threadShouldExit() && !request.toString().contains ("\r\n\r\n") &&
           request.getDataSize() < static_cast<size_t> (maxRequestBytes))
    {
        // Anything other than 1 (a timeout or an error) loops back to recheck the exit flag and
        // the limits.
        if (connection.waitUntilReady (true, pollMs) != 1)
            continue;
        const auto count = connection.read (chunk, static_cast<int> (sizeof (chunk)), false);
        // A connection that closes or fails here ends without storing a line or counting a
        // request.
        if (count <= 0)
            return;
        request.write (chunk, static_cast<size_t> (count));
    }

    {
        const juce::ScopedLock lock (lineLock);
        requestLine = request.toString().upToFirstOccurrenceOf ("\r\n", false, false);
    }
    // Counted once for each connection that got this far, whether it is then answered or stalled.
    ++requests;

    // A stalling server keeps the connection open and silent until the destructor signals exit.
    if (stalls)
    {
        while (!threadShouldExit())
            juce::Thread::sleep (pollMs);
        return;
    }

    // Content-Length is the body's UTF-8 byte count, so a non-ASCII body still declares its true
    // length.
    const auto reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                       juce::String (body.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n" + body;
    connection.write (reply.toRawUTF8(), static_cast<int> (reply.getNumBytesAsUTF8()));
}
} // namespace nimbra::test
