/*
 * Prints the session benchmark's output with printf. It starts with a header that explains the
 * columns, prints a line for each row as add or addStandIn receives it, and ends with comparison
 * tables that pair rows stored during the run. Measurement::of reduces a PacedAudioThread result
 * to one row's figures, with block times scaled from fractions of the period to percent. Entries
 * and floors accumulate in the order they are added, and find and floorFor return the first match.
 * printRatios is meant to run after all rows are in, since its tables pair whatever entries exist
 * then. Each printing method flushes stdout at its end, so lines appear as they are measured.
 */
#include "bench/session/SessionReport.h"

#include "engine/RenderWorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace
{
// Scales fractions of a period to percent, and picks the 99.9th percentile for the tail column.
constexpr double percent = 100.0;
constexpr double tailFraction = 0.999;

juce::String densityText (const std::optional<float>& density)
{
    // Rounded to the nearest integer. A missing value prints as "default".
    return density.has_value() ? juce::String (juce::roundToInt (*density)) : juce::String ("default");
}

const char* inputText (SessionInstances::Input input)
{
    switch (input)
    {
        case SessionInstances::Input::noise:
            return "noise";
        case SessionInstances::Input::silence:
            return "silence";
        case SessionInstances::Input::afterNoise:
            return "after-noise";
    }
    // Reached only for a value outside the listed enumerators, which prints an empty column.
    return "";
}

const char* switchText (bool on)
{
    return on ? "on" : "off";
}

// Compares every field of Row, so a match means an identical configuration.
bool sameSettings (const SessionOptions::Row& a, const SessionOptions::Row& b)
{
    return a.instances == b.instances && a.blockSize == b.blockSize && a.density == b.density &&
           a.input == b.input && a.multiThreading == b.multiThreading;
}

// The nearest-rank percentile: the smallest value that at least this fraction of all values
// does not exceed.
double percentile (std::vector<double> values, double fraction)
{
    // Nearest rank is ceil(fraction × n). For 100 values, 0.999 × 100 = 99.9 rounds up to rank
    // 100, which is the largest value; for a single value, rank 1.
    const auto rank = static_cast<size_t> (std::ceil (fraction * static_cast<double> (values.size())));
    // The clamp keeps the rank between 1 and n before converting it to a zero-based index. The
    // vector must not be empty, which Measurement::of ensures by returning early.
    const auto index = std::clamp<size_t> (rank, 1, values.size()) - 1;
    // values is a by-value copy, so reordering it leaves the caller's vector untouched.
    // nth_element places only the element at index in its sorted position, which avoids a full
    // sort.
    std::nth_element (values.begin(), values.begin() + static_cast<std::ptrdiff_t> (index), values.end());
    return values[index];
}
} // namespace

SessionReport::Measurement SessionReport::Measurement::of (const PacedAudioThread::Result& result)
{
    Measurement measurement;
    // CPU seconds per audio second: 2.5 s of CPU over 10 s of audio gives 0.25. With no audio time
    // the result is 0 instead of a division by zero.
    measurement.coresUsed = result.audioSeconds > 0.0 ? result.cpuSeconds / result.audioSeconds : 0.0;
    measurement.threads = result.threads;
    measurement.missedDeadlines = result.missedDeadlines;
    measurement.overruns = result.overruns;
    // The same ×100 scaling as the block periods below, so 0.42 of a period prints as 42.
    measurement.worstLateStartPercent = result.worstLateStart * percent;
    // The render-pool fields parallelPercent, spinPercent and callerSleeps are not set here and
    // keep their zero defaults.
    measurement.blocks = static_cast<int> (result.blockPeriods.size());
    // With no periods, mean, p99.9 and worst stay at 0, and neither percentile nor max_element
    // runs on an empty range.
    if (result.blockPeriods.empty())
        return measurement;

    const auto& times = result.blockPeriods;
    measurement.meanBlockPercent =
        std::accumulate (times.begin(), times.end(), 0.0) / static_cast<double> (times.size()) * percent;
    measurement.blockPercent999 = percentile (times, tailFraction) * percent;
    measurement.worstBlockPercent = *std::max_element (times.begin(), times.end()) * percent;
    return measurement;
}

void SessionReport::printHeader (const SessionOptions& options, double sampleRate) const
{
    std::printf ("Nimbra session benchmark: K instances on one audio thread paced in real time\n");
    // The float constant is cast to double to match %.0f through the variadic call.
    std::printf ("%.0f Hz stereo; noise: uniform white noise at %.0f dBFS RMS; %.1f s measured per row after "
                 "%.1f s warm-up",
                 sampleRate, static_cast<double> (SessionInstances::noiseRmsDb), options.seconds,
                 options.warmUpSeconds);
    // The rounds note appears only when rows are measured more than once.
    if (options.rounds > 1)
        std::printf (", in each of %d rounds (the rows take turns; a row pools its rounds)", options.rounds);
    std::printf ("\n");
    std::printf ("%d hardware threads; audio thread: %s\n", juce::SystemStats::getNumCpus(),
                 options.realtime ? "real-time scheduling" : "normal scheduling");
    // The spin limit is converted from seconds to microseconds for the text, and %% prints a
    // literal percent sign.
    std::printf (
        "cores: process CPU time per audio second (more than the machine has once blocks miss "
        "deadlines: the periods they overran are dropped);\nblocks: time per period in %% of the "
        "period (mean, 99.9th percentile, worst); late%%: the latest a block started after its "
        "period began;\nmissed: blocks that ended after their period; over: blocks that took longer than a "
        "period themselves (the other misses started late);\nrender pool, warm-up included: par%%: "
        "instance blocks whose grains it split over its threads; spin%%: its workers' idle spinning "
        "(at most %.0f us after each job) in %% of the audio time;\nsleeps: times the audio thread slept "
        "until a worker finished a range; stand-in rows: a load of constant cost at the row's mean block\n\n",
        RenderWorkerPool::idleSpinSeconds * 1.0e6);
    // The column widths match printRow's format string, so headings line up with values.
    std::printf ("%4s %6s %8s %11s %4s %7s %8s %7s %7s %8s %7s %13s %5s %6s %6s %6s\n", "K", "block",
                 "density", "input", "MT", "cores", "threads", "mean%", "p99.9%", "worst%", "late%",
                 "missed/blocks", "over", "par%", "spin%", "sleeps");
    std::fflush (stdout);
}

void SessionReport::printRealtimeRefused() const
{
    std::printf ("note: real-time scheduling was refused; the audio thread runs with normal scheduling\n");
    std::fflush (stdout);
}

void SessionReport::add (const SessionOptions::Row& row, const Measurement& measurement)
{
    entries.push_back ({ row, measurement, std::nullopt });
    printRow (row, densityText (row.density).toRawUTF8(), measurement);
}

void SessionReport::addStandIn (const SessionOptions::Row& row, const Measurement& measurement)
{
    // Attaches the measurement to every stored entry with the same settings, replacing any earlier
    // one. A row never passed to add is printed but not stored.
    for (auto& entry : entries)
        if (sameSettings (entry.row, row))
            entry.standIn = measurement;
    printRow (row, "stand-in", measurement);
}

void SessionReport::printRow (const SessionOptions::Row& row, const char* density,
                              const Measurement& measurement) const
{
    std::printf ("%4d %6d %8s %11s %4s %7.3f %8d %7.1f %7.1f %8.1f %7.1f %6d/%-6d %5d %6.1f %6.2f %6lld\n",
                 row.instances, row.blockSize, density, inputText (row.input),
                 switchText (row.multiThreading), measurement.coresUsed, measurement.threads,
                 measurement.meanBlockPercent, measurement.blockPercent999, measurement.worstBlockPercent,
                 measurement.worstLateStartPercent, measurement.missedDeadlines, measurement.blocks,
                 measurement.overruns, measurement.parallelPercent, measurement.spinPercent,
                 static_cast<long long> (measurement.callerSleeps));
    std::fflush (stdout);
}

void SessionReport::addFloor (int blockSize, double coresUsed)
{
    // Appended even for a block size that already has a floor; floorFor then returns the first.
    floors.emplace_back (blockSize, coresUsed);
    // Printed as a row with K = 0 and dashes where no instance settings apply.
    std::printf ("%4d %6d %8s %11s %4s %7.3f   (the benchmark alone: pacing and process)\n", 0, blockSize,
                 "-", "-", "-", coresUsed);
    std::fflush (stdout);
}

double SessionReport::floorFor (int blockSize) const
{
    for (const auto& [size, cores] : floors)
        if (size == blockSize)
            return cores;
    // With no floor recorded for this block size, the silence table subtracts nothing.
    return 0.0;
}

const SessionReport::Measurement* SessionReport::find (const SessionOptions::Row& row) const
{
    for (const auto& entry : entries)
        if (sameSettings (entry.row, row))
            return &entry.measurement;
    return nullptr;
}

// MultiThreading on against off: what the parallel path costs (cores) and what it buys (mean
// and worst block). Sound against silence: what a silent instance still costs.
void SessionReport::printRatios() const
{
    printStandIns();

    auto printedThreading = false;
    for (const auto& entry : entries)
    {
        // Each on/off pair is visited once, from its "on" row. The table heading prints only once
        // a matching "off" row has been found.
        if (!entry.row.multiThreading)
            continue;
        auto serialRow = entry.row;
        serialRow.multiThreading = false;
        const auto* serial = find (serialRow);
        if (serial == nullptr)
            continue;

        if (!printedThreading)
        {
            std::printf ("\nMultiThreading on against off\n%4s %6s %8s %11s %13s %16s %17s\n", "K", "block",
                         "density", "input", "cores on/off", "mean block off/on", "worst block off/on");
            printedThreading = true;
        }
        const auto& parallel = entry.measurement;
        // Cores on/off above 1 means the parallel path costs more CPU. Mean block off/on above 1
        // means it finishes blocks sooner: 80% off against 20% on prints 4.00.
        std::printf ("%4d %6d %8s %11s %13.2f %16.2f %17.2f\n", entry.row.instances, entry.row.blockSize,
                     densityText (entry.row.density).toRawUTF8(), inputText (entry.row.input),
                     parallel.coresUsed / serial->coresUsed,
                     serial->meanBlockPercent / parallel.meanBlockPercent,
                     serial->worstBlockPercent / parallel.worstBlockPercent);
    }

    auto printedSilence = false;
    for (const auto& entry : entries)
    {
        // Both silence and after-noise rows are compared with the noise row that matches in every
        // other setting.
        if (entry.row.input == SessionInstances::Input::noise)
            continue;
        auto soundRow = entry.row;
        soundRow.input = SessionInstances::Input::noise;
        const auto* sound = find (soundRow);
        if (sound == nullptr)
            continue;

        if (!printedSilence)
        {
            std::printf (
                "\nSilence against noise (instances' cores: beyond the benchmark alone; mean block: the "
                "audio thread's share alone)\n%4s %6s %8s %11s %4s %20s %22s %25s\n",
                "K", "block", "density", "input", "MT", "cores silence/noise", "instances' silence/noise",
                "mean block silence/noise");
            printedSilence = true;
        }
        // Example: noise uses 0.50 cores, silence 0.08 and the floor is 0.05. Silence/noise prints
        // 0.16, and the instances' share is (0.08 − 0.05) / 0.45 ≈ 0.07. A silence below the floor
        // counts as 0, and a noise row not above the floor prints 0.
        const auto floor = floorFor (entry.row.blockSize);
        const auto soundBeyondFloor = sound->coresUsed - floor;
        std::printf ("%4d %6d %8s %11s %4s %20.2f %22.2f %25.2f\n", entry.row.instances, entry.row.blockSize,
                     densityText (entry.row.density).toRawUTF8(), inputText (entry.row.input),
                     switchText (entry.row.multiThreading), entry.measurement.coresUsed / sound->coresUsed,
                     soundBeyondFloor > 0.0
                         ? std::max (0.0, entry.measurement.coresUsed - floor) / soundBeyondFloor
                         : 0.0,
                     entry.measurement.meanBlockPercent / sound->meanBlockPercent);
    }
    std::fflush (stdout);
}

// Nimbra's missed deadlines beside those of a load that does the same work every block, at the
// same mean load, measured right after it: what the machine misses on its own.
void SessionReport::printStandIns() const
{
    auto printed = false;
    for (const auto& entry : entries)
    {
        if (!entry.standIn.has_value())
            continue;
        if (!printed)
        {
            std::printf (
                "\nMissed deadlines against the stand-in at the same mean load\n%4s %6s %8s %11s %4s "
                "%7s %15s %6s %15s %6s\n",
                "K", "block", "density", "input", "MT", "mean%", "Nimbra missed", "over", "stand-in missed",
                "over");
            printed = true;
        }
        const auto& nimbra = entry.measurement;
        const auto& standIn = *entry.standIn;
        // Missed deadlines and overruns for both loads sit side by side, each shown against its
        // own block count.
        std::printf ("%4d %6d %8s %11s %4s %7.1f %7d/%-7d %6d %7d/%-7d %6d\n", entry.row.instances,
                     entry.row.blockSize, densityText (entry.row.density).toRawUTF8(),
                     inputText (entry.row.input), switchText (entry.row.multiThreading),
                     nimbra.meanBlockPercent, nimbra.missedDeadlines, nimbra.blocks, nimbra.overruns,
                     standIn.missedDeadlines, standIn.blocks, standIn.overruns);
    }
    std::fflush (stdout);
}
