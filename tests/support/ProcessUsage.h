#pragma once

// What the process uses right now: processor time over all its threads (or the calling
// thread's alone), and how many threads it has. Measured around a run, these count every
// thread a plug-in starts.
class ProcessUsage
{
public:
    // Seconds of processor time (user and system) used by all threads of the process so far.
    static double cpuSeconds();

    // Seconds of processor time the calling thread has used so far.
    static double threadCpuSeconds();

    // The number of threads the process has now, or -1 where the platform cannot say.
    static int threadCount();
};
