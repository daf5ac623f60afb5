/*
 * Reads the processor time used by the whole process or by the calling thread, and the process's
 * thread count, each through the platform's own interface: Windows uses its process, thread and
 * tool-help calls, other systems std::clock and clock_gettime, and Linux the proc file system. No
 * state is kept between calls, so callers take differences around the work they measure.
 */
#include "tests/support/ProcessUsage.h"

#include <juce_core/juce_core.h>

#include <ctime>

#if !JUCE_WINDOWS
#include <time.h>
#endif

#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <tlhelp32.h>
#include <windows.h>
#endif

#if JUCE_WINDOWS
namespace
{
// FILETIME splits a count of 100-nanosecond ticks into two 32-bit halves; joined into one 64-bit
// value and divided by ten million it gives seconds.
double secondsOf (const FILETIME& time)
{
    constexpr double ticksPerSecond = 1.0e7;
    ULARGE_INTEGER ticks;
    ticks.LowPart = time.dwLowDateTime;
    ticks.HighPart = time.dwHighDateTime;
    return static_cast<double> (ticks.QuadPart) / ticksPerSecond;
}
} // namespace
#endif

// std::clock is the process's processor time on POSIX systems, but the wall-clock time since
// start-up with Microsoft's library, so Windows asks for the process's times itself.
double ProcessUsage::cpuSeconds()
{
#if JUCE_WINDOWS
    // The call also fills creation and exit times, which are not used; a failed call reads as no
    // time used.
    FILETIME creation {}, exit {}, kernel {}, user {};
    if (GetProcessTimes (GetCurrentProcess(), &creation, &exit, &kernel, &user) == 0)
        return 0.0;
    return secondsOf (kernel) + secondsOf (user);
#else
    return static_cast<double> (std::clock()) / static_cast<double> (CLOCKS_PER_SEC);
#endif
}

double ProcessUsage::threadCpuSeconds()
{
#if JUCE_WINDOWS
    FILETIME creation {}, exit {}, kernel {}, user {};
    if (GetThreadTimes (GetCurrentThread(), &creation, &exit, &kernel, &user) == 0)
        return 0.0;
    return secondsOf (kernel) + secondsOf (user);
#else
    constexpr double nanosecondsPerSecond = 1.0e9;
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) / nanosecondsPerSecond;
#endif
}

int ProcessUsage::threadCount()
{
#if JUCE_LINUX
    // One folder per thread of the process.
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
#elif JUCE_WINDOWS
    // The snapshot lists the threads of every process on the system, hence the owner filter below;
    // a failed snapshot gives -1, as an unsupported platform does.
    const auto snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;

    const auto process = GetCurrentProcessId();
    THREADENTRY32 entry {};
    // The tool-help calls need the entry's size set before the first call.
    entry.dwSize = sizeof (entry);
    auto count = 0;
    for (auto found = Thread32First (snapshot, &entry); found; found = Thread32Next (snapshot, &entry))
        if (entry.th32OwnerProcessID == process)
            ++count;
    CloseHandle (snapshot);
    return count;
#else
    return -1;
#endif
}
