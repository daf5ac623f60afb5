#pragma once

#include "bench/session/PacedAudioThread.h"
#include "bench/session/SessionOptions.h"

#include <utility>
#include <vector>

// Prints the session benchmark's rows as they are measured, then the ratios a change to the
// engine is judged by, each from two rows of the same run.
class SessionReport
{
public:
    // What one row measured; block times in percent of the period.
    struct Measurement
    {
        double coresUsed = 0.0;
        int threads = 0;
        double meanBlockPercent = 0.0;
        double blockPercent999 = 0.0;
        double worstBlockPercent = 0.0;
        double worstLateStartPercent = 0.0;
        int missedDeadlines = 0;
        int overruns = 0;
        int blocks = 0;
        // The render pool over the row, warm-up included: its jobs per instance block in percent
        // (a split block runs two: its grains and its output stage), its workers' spinning in
        // percent of the audio time, and the ranges the audio thread took over from a late worker.
        double parallelPercent = 0.0;
        double spinPercent = 0.0;
        juce::int64 takeOvers = 0;

        static Measurement of (const PacedAudioThread::Result& result);
    };

    void printHeader (const SessionOptions& options, double sampleRate) const;
    void printRealtimeRefused() const;
    // What the benchmark costs with no instance at all at this block size: its pacing and the
    // process. The silence table subtracts it, since it is no instance's cost.
    void addFloor (int blockSize, double coresUsed);
    void add (const SessionOptions::Row& row, const Measurement& measurement);
    void printRatios() const;

private:
    struct Entry
    {
        SessionOptions::Row row;
        Measurement measurement;
    };

    const Measurement* find (const SessionOptions::Row& row) const;
    double floorFor (int blockSize) const;

    std::vector<Entry> entries;
    std::vector<std::pair<int, double>> floors;
};
