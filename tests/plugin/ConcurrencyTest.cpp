// The processor under load from every thread a host and the editor use at once. Built with
// ThreadSanitizer (scripts/tsan-tests.sh) any data race between them fails the run; in other
// builds it still checks that the audio keeps flowing, finite, through all of it.

#include "parameters/ParameterTable.h"
#include "plugin/NimbraAudioProcessor.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
constexpr int hostBlock = 256;
constexpr int rounds = 40;
constexpr juce::uint32 stallTimeoutMs = 5000;

juce::Array<juce::File> presets()
{
    return juce::File (NIMBRA_PRESET_SOURCE_DIR).findChildFiles (juce::File::findFiles, true, "*.flavor");
}
} // namespace

// The audio thread processes blocks (in real time, so the grain thread draws) while the message
// thread loads presets, saves and restores the state, asks for the clear action and the tail
// length and flips the multi-threading switch, an automation thread moves every parameter, and
// another thread prepares the processor again at changing rates and block sizes.
TEST (Concurrency, AudioFlowsWhileOtherThreadsLoadSaveAutomateClearAndPrepare)
{
    const auto bank = presets();
    ASSERT_FALSE (bank.isEmpty());

    NimbraAudioProcessor processor;
    processor.prepareToPlay (48000.0, hostBlock);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> allFinite { true };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, hostBlock);
            juce::MidiBuffer midi;
            juce::Random random { 1 };
            while (running.load())
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < hostBlock; ++i)
                        buffer.setSample (c, i, random.nextFloat() - 0.5f);
                processor.processBlock (buffer, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < hostBlock; ++i)
                        if (!std::isfinite (buffer.getSample (c, i)))
                            allFinite = false;
                ++blocks;
            }
        });

    std::thread automation (
        [&]
        {
            juce::Random random { 2 };
            while (running.load())
            {
                for (const auto& entry : ParameterTable::entries)
                    processor.getValueTreeState().getParameter (entry.id)->setValueNotifyingHost (
                        random.nextFloat());
                juce::Thread::sleep (1);
            }
        });

    std::thread preparing (
        [&]
        {
            const std::pair<double, int> formats[] = { { 44100.0, 128 },
                                                       { 48000.0, hostBlock },
                                                       { 96000.0, 512 } };
            for (size_t i = 0; running.load(); ++i)
            {
                const auto& [rate, maxBlock] = formats[i % std::size (formats)];
                processor.prepareToPlay (rate, maxBlock);
                juce::Thread::sleep (25);
            }
        });

    for (int round = 0; round < rounds; ++round)
    {
        EXPECT_TRUE (processor.getPresetLibrary().load (bank[round % bank.size()]));

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        processor.clearDelays();
        processor.multiThreading = round % 2 == 0;
        // Prepared at some rate throughout, so something can always ring on.
        EXPECT_GT (processor.getTailLengthSeconds(), 0.0);

        // Every round overlaps the audio thread's work: it must get at least one block through.
        const auto before = blocks.load();
        const auto deadline = juce::Time::getMillisecondCounter() + stallTimeoutMs;
        while (blocks.load() == before && juce::Time::getMillisecondCounter() < deadline)
            nimbra::test::runMessageLoopFor (1);
        EXPECT_GT (blocks.load(), before) << "the audio thread stalled in round " << round;
    }

    running = false;
    audio.join();
    automation.join();
    preparing.join();

    EXPECT_TRUE (allFinite.load());
}

// LV2 hosts free an instance on a thread of their own while the message thread goes on
// dispatching, there the value-tree state's timer writing moved parameters into the tree. The
// whole teardown must hold the message thread (the processor frame checks that it does), and
// nothing in it (the render workers, the update check, the settings) may wait for the message
// thread, or it would never end.
TEST (Concurrency, AnInstanceFreedOffTheMessageThreadHoldsItThroughTheTeardown)
{
    auto processor = std::make_shared<NimbraAudioProcessor>();
    processor->prepareToPlay (48000.0, hostBlock);
    for (const auto& entry : ParameterTable::entries)
        processor->getValueTreeState().getParameter (entry.id)->setValueNotifyingHost (0.75f);
    juce::AudioBuffer<float> buffer (2, hostBlock);
    buffer.clear();
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    auto finished = std::make_shared<std::atomic<bool>> (false);
    std::thread host { [processor = std::move (processor), finished]() mutable
                       {
                           processor.reset();
                           finished->store (true);
                       } };
    const auto deadline = juce::Time::getMillisecondCounter() + stallTimeoutMs;
    while (!finished->load() && juce::Time::getMillisecondCounter() < deadline)
        nimbra::test::runMessageLoopFor (1);

    if (!finished->load())
    {
        host.detach();
        FAIL() << "the teardown waited for the message thread";
    }
    host.join();
}
