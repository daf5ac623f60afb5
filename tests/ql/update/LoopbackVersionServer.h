#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace nimbra::test
{
// A tiny HTTP server on 127.0.0.1 that answers every request with a fixed body, or, when
// told to stall, accepts the connection and never answers.
class LoopbackVersionServer : private juce::Thread
{
public:
    explicit LoopbackVersionServer (juce::String replyBody, bool stall = false);
    ~LoopbackVersionServer() override;

    juce::String baseUrl() const;
    int requestCount() const { return requests.load(); }
    juce::String lastRequestLine() const;

private:
    void run() override;
    void answer (juce::StreamingSocket& connection);

    const juce::String body;
    const bool stalls;
    juce::StreamingSocket listener;
    std::atomic<int> requests { 0 };
    juce::CriticalSection lineLock;
    juce::String requestLine;
};
} // namespace nimbra::test
