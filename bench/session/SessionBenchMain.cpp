// K plug-in instances in one process on one audio thread paced in real time, as a host runs a
// session: what they cost (process CPU time per audio second), how many threads they add, and
// how close their blocks come to the period. --calibrate checks those measurements against a
// stand-in load of known cost.

#include "bench/session/BusyLoadProcessor.h"
#include "bench/session/PacedAudioThread.h"
#include "bench/session/SessionInstances.h"
#include "bench/session/SessionOptions.h"
#include "bench/session/SessionReport.h"
#include "engine/GrainPool.h"
#include "engine/RenderWorkerPool.h"
#include "parameters/ParameterIds.h"
#include "plugin/NimbraAudioProcessor.h"
#include "tests/support/ProcessUsage.h"
#include "tests/support/TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <stdexcept>

// The plug-in's factory function, which the host's wrapper calls for every new instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double percent = 100.0;
// What instances fed "after-noise" hear before they fall silent.
constexpr double noiseLeadInSeconds = 1.0;

int blocksIn (double seconds, int blockSize)
{
    return static_cast<int> (std::lround (seconds * sampleRate / static_cast<double> (blockSize)));
}

PacedAudioThread::Result runPaced (SessionInstances& instances, int blockSize, double warmUpSeconds,
                                   double seconds, bool realtime)
{
    PacedAudioThread thread ([&instances] { instances.renderBlock(); },
                             { static_cast<double> (blockSize) / sampleRate,
                               blocksIn (warmUpSeconds, blockSize),
                               std::max (1, blocksIn (seconds, blockSize)), realtime });
    return thread.runToEnd();
}

// By ID through the processor's own parameter objects, as a host or the editor sets them. A
// parameter that is not there ends the run rather than measure the wrong settings.
void setParameter (juce::AudioProcessor& processor, const juce::String& parameterId, float value)
{
    for (auto* parameter : processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            if (ranged->getParameterID() == parameterId)
            {
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
                return;
            }
        }
    }
    throw std::runtime_error ("the plug-in has no parameter " + parameterId.toStdString());
}

// The multi-threading switch as the editor toggles it (preparation reads the user's setting into
// it, so it is set after the instance was prepared), and seeds that give every voice of the
// session a random sequence of its own. Every row then draws the same grains, so the ratios
// between rows compare the same work.
void configureNimbra (juce::AudioProcessor& processor, bool multiThreading, int instance)
{
    if (auto* nimbra = dynamic_cast<NimbraAudioProcessor*> (&processor))
    {
        nimbra->multiThreading.store (multiThreading, std::memory_order_relaxed);
        nimbra->seedGenerators (static_cast<std::uint32_t> (instance * GrainPool::grainCount));
    }
}

// K stand-in instances that keep the audio thread busy for the given share of each period in
// all, measured like a row: their missed deadlines are the machine's own at that load.
SessionReport::Measurement measureStandIn (const SessionOptions::Row& row, double periods,
                                           const SessionOptions& options)
{
    const auto busySeconds = periods * static_cast<double> (row.blockSize) / sampleRate / row.instances;
    SessionInstances instances (
        { row.instances, sampleRate, row.blockSize, SessionInstances::Input::silence },
        [busySeconds] { return std::make_unique<BusyLoadProcessor> (busySeconds, false); },
        [] (juce::AudioProcessor&, int) {});
    return SessionReport::Measurement::of (
        runPaced (instances, row.blockSize, options.warmUpSeconds, options.seconds, options.realtime));
}

// One row's rounds together: their measured blocks side by side, their times and counts summed,
// and what the render pool did over them.
struct PooledRow
{
    PacedAudioThread::Result result;
    RenderWorkerPool::Statistics pool;
    int blocks = 0;

    void add (const PacedAudioThread::Result& round, const RenderWorkerPool::Statistics& before,
              const RenderWorkerPool::Statistics& after, int roundBlocks)
    {
        result.blockPeriods.insert (result.blockPeriods.end(), round.blockPeriods.begin(),
                                    round.blockPeriods.end());
        result.worstLateStart = std::max (result.worstLateStart, round.worstLateStart);
        result.missedDeadlines += round.missedDeadlines;
        result.overruns += round.overruns;
        result.cpuSeconds += round.cpuSeconds;
        result.audioSeconds += round.audioSeconds;
        result.threads = std::max (result.threads, round.threads);
        result.realtime = blocks == 0 ? round.realtime : result.realtime && round.realtime;
        pool.jobs += after.jobs - before.jobs;
        pool.callerSleeps += after.callerSleeps - before.callerSleeps;
        pool.idleSpinSeconds += after.idleSpinSeconds - before.idleSpinSeconds;
        blocks += roundBlocks;
    }
};

PacedAudioThread::Result measureRow (const SessionOptions::Row& row, const SessionOptions& options,
                                     PooledRow& pooled)
{
    SessionInstances instances (
        { row.instances, sampleRate, row.blockSize, row.input, blocksIn (noiseLeadInSeconds, row.blockSize) },
        [] { return std::unique_ptr<juce::AudioProcessor> (createPluginFilter()); },
        [&row] (juce::AudioProcessor& processor, int instance)
        {
            if (row.density.has_value())
                setParameter (processor, ParameterIds::density, *row.density);
            configureNimbra (processor, row.multiThreading, instance);
        });

    // The instances' own pool, shared by them all.
    const juce::SharedResourcePointer<RenderWorkerPool> renderPool;
    const auto before = renderPool->getStatistics();
    const auto result =
        runPaced (instances, row.blockSize, options.warmUpSeconds, options.seconds, options.realtime);
    const auto warmUpAndMeasured =
        blocksIn (options.warmUpSeconds, row.blockSize) + static_cast<int> (result.blockPeriods.size());
    pooled.add (result, before, renderPool->getStatistics(), warmUpAndMeasured);
    return result;
}

void measureNimbra (const SessionOptions& options)
{
    SessionReport report;
    report.printHeader (options, sampleRate);
    auto refusalReported = false;

    // The benchmark alone at each block size: the floor the silence table subtracts.
    for (const auto blockSize : options.blockSizes)
    {
        SessionInstances none (
            { 0, sampleRate, blockSize, SessionInstances::Input::silence },
            [] { return std::unique_ptr<juce::AudioProcessor> (createPluginFilter()); },
            [] (juce::AudioProcessor&, int) {});
        const auto result =
            runPaced (none, blockSize, options.warmUpSeconds, options.seconds, options.realtime);
        report.addFloor (blockSize, SessionReport::Measurement::of (result).coresUsed);
    }

    // A row is reported once its last round is in, and its stand-in measured right after that.
    const auto rows = options.rows();
    std::vector<PooledRow> pooled (rows.size());
    for (int round = 0; round < options.rounds; ++round)
    {
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const auto& row = rows[i];
            const auto result = measureRow (row, options, pooled[i]);
            if (options.realtime && !result.realtime && !refusalReported)
            {
                report.printRealtimeRefused();
                refusalReported = true;
            }
            if (round + 1 < options.rounds)
                continue;

            auto measurement = SessionReport::Measurement::of (pooled[i].result);
            const auto audioSeconds = pooled[i].blocks * static_cast<double> (row.blockSize) / sampleRate;
            measurement.parallelPercent =
                static_cast<double> (pooled[i].pool.jobs) /
                static_cast<double> (std::max (1, pooled[i].blocks * row.instances)) * percent;
            measurement.spinPercent = pooled[i].pool.idleSpinSeconds / audioSeconds * percent;
            measurement.callerSleeps = pooled[i].pool.callerSleeps;
            report.add (row, measurement);

            if (options.standIn)
                report.addStandIn (row,
                                   measureStandIn (row, measurement.meanBlockPercent / percent, options));
        }
    }
    report.printRatios();
}

// The stand-in load costs L cores of the audio thread's time, and as much again with helpers;
// blocks take L periods, every helper is one more thread, and only a load beyond one period
// misses deadlines (every block then).
void calibrate (const SessionOptions& options)
{
    struct Load
    {
        int instances;
        double periods;
        bool helpers;
    };
    constexpr Load loads[] = {
        { 1, 0.25, false }, { 1, 0.25, true }, { 16, 0.4, true }, { 32, 0.1, true }, { 4, 1.25, false }
    };
    constexpr int blockSize = 512;
    constexpr double warmUpSeconds = 0.5;
    constexpr int audioThreads = 1;
    const auto period = static_cast<double> (blockSize) / sampleRate;
    const auto baseThreads = ProcessUsage::threadCount();

    std::printf ("Calibration: a stand-in load of known cost on the paced audio thread, %d-sample blocks at "
                 "%.0f Hz, %.1f s per row; the process has %d threads before any instance\n",
                 blockSize, sampleRate, options.seconds, baseThreads);
    std::printf ("%4s %6s %8s %15s %16s %15s %8s %15s\n", "K", "load", "helpers", "cores (expect)",
                 "threads (expect)", "mean% (expect)", "worst%", "missed (expect)");

    for (const auto& load : loads)
    {
        const auto busySeconds = load.periods * period / load.instances;
        SessionInstances instances (
            { load.instances, sampleRate, blockSize, SessionInstances::Input::silence },
            [busySeconds, &load] { return std::make_unique<BusyLoadProcessor> (busySeconds, load.helpers); },
            [] (juce::AudioProcessor&, int) {});
        const auto result = runPaced (instances, blockSize, warmUpSeconds, options.seconds, options.realtime);
        const auto measured = SessionReport::Measurement::of (result);

        const auto threadsPerInstance = load.helpers ? 1 : 0;
        const auto expectedCores = load.periods * (load.helpers ? 2.0 : 1.0);
        const auto expectedThreads = baseThreads + audioThreads + load.instances * threadsPerInstance;
        const auto expectedMissed = load.periods > 1.0 ? measured.blocks : 0;
        std::printf ("%4d %6.2f %8s %7.3f (%5.3f) %8d (%5d) %7.1f (%5.1f) %8.1f %7d (%5d)\n", load.instances,
                     load.periods, load.helpers ? "yes" : "no", measured.coresUsed, expectedCores,
                     measured.threads, expectedThreads, measured.meanBlockPercent, load.periods * percent,
                     measured.worstBlockPercent, measured.missedDeadlines, expectedMissed);
        std::fflush (stdout);
    }
}
} // namespace

int main (int argc, char** argv)
{
    // A private HOME: instances read and write their per-user settings there, not the user's.
    const nimbra::test::TestEnvironment environment;
    const juce::ScopedJuceInitialiser_GUI juce;

    SessionOptions options;
    try
    {
        options = SessionOptions::parse (juce::StringArray (argv + 1, argc - 1));
    }
    catch (const SessionOptions::BadArguments& error)
    {
        std::fprintf (stderr, "%s\n%s", error.what(), SessionOptions::usage().toRawUTF8());
        return 2;
    }

    try
    {
        if (options.help)
            std::printf ("%s", SessionOptions::usage().toRawUTF8());
        else if (options.calibrate)
            calibrate (options);
        else
            measureNimbra (options);
    }
    catch (const std::runtime_error& error)
    {
        std::fprintf (stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
