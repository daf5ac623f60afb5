#pragma once

#include "bench/session/PacedAudioThread.h"
#include "bench/session/SessionOptions.h"

#include <optional>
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
        // The render pool over the row, warm-up included: the instance blocks it split in
        // percent, its workers' idle spinning in percent of the audio time, and how often the
        // audio thread slept until a worker finished a range.
        double parallelPercent = 0.0;
        double spinPercent = 0.0;
        juce::int64 callerSleeps = 0;

        static Measurement of (const PacedAudioThread::Result& result);
    };

    void printHeader (const SessionOptions& options, double sampleRate) const;
    void printRealtimeRefused() const;
    // What the benchmark costs with no instance at all at this block size: its pacing and the
    // process. The silence table subtracts it, since it is no instance's cost.
    void addFloor (int blockSize, double coresUsed);
    void add (const SessionOptions::Row& row, const Measurement& measurement);
    // The stand-in load measured right after a row, at that row's mean block.
    void addStandIn (const SessionOptions::Row& row, const Measurement& measurement);
    void printRatios() const;

private:
    struct Entry
    {
        SessionOptions::Row row;
        Measurement measurement;
        std::optional<Measurement> standIn;
    };

    void printRow (const SessionOptions::Row& row, const char* density, const Measurement& measurement) const;
    void printStandIns() const;

    const Measurement* find (const SessionOptions::Row& row) const;
    double floorFor (int blockSize) const;

    std::vector<Entry> entries;
    std::vector<std::pair<int, double>> floors;
};
