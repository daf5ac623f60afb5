#include "Interruption.h"

#include "ToolError.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

namespace
{
// The one thing a signal handler may touch: a lock-free atomic. 0 until a signal comes.
std::atomic<int> requested { 0 };
static_assert (std::atomic<int>::is_always_lock_free);

extern "C" void onSignal (int signal)
{
    requested.store (signal, std::memory_order_relaxed);
}

std::mutex leftoversLock;
juce::Array<juce::File>& leftovers()
{
    static juce::Array<juce::File> files;
    return files;
}

constexpr int pollMs = 20;

// Looks for a signal a few dozen times a second: the handler cannot wake a thread safely, and a
// sleeping look costs nothing the tool would notice.
[[noreturn]] void watch()
{
    for (;;)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (pollMs));
        if (const auto signal = requested.load (std::memory_order_relaxed); signal != 0)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (Interruption::graceMs));
            {
                const std::scoped_lock lock (leftoversLock);
                for (const auto& file : leftovers())
                    file.deleteFile();
            }
            std::cerr << "nimbra-render: interrupted; no output was changed" << std::endl;
            std::_Exit (ToolError::signalled + signal);
        }
    }
}
} // namespace

void Interruption::catchSignals()
{
    std::signal (SIGINT, onSignal);
    std::signal (SIGTERM, onSignal);
    std::thread (watch).detach();
}

void Interruption::throwIfRequested()
{
    if (const auto signal = requested.load (std::memory_order_relaxed); signal != 0)
        throw ToolError { ToolError::signalled + signal, "interrupted; no output was changed" };
}

Interruption::Leftover::Leftover (const juce::File& temporaryFile)
    : file (temporaryFile)
{
    const std::scoped_lock lock (leftoversLock);
    leftovers().add (file);
}

Interruption::Leftover::~Leftover()
{
    const std::scoped_lock lock (leftoversLock);
    leftovers().removeFirstMatchingValue (file);
}
