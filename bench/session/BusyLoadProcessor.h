#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A stand-in plug-in whose cost is known beforehand, to check what the session benchmark
// measures: every block keeps the audio thread busy for a fixed processor time and may start
// a helper thread of its own that stays busy just as long beside it. K instances with a load L
// (the share of each period the audio thread spends) should then measure L cores (2 L with
// helpers, given a spare core for them), K more threads with helpers than without and, on a
// machine that leaves the audio thread a core, blocks of L periods and no missed deadline
// while L stays below 1.
class BusyLoadProcessor : public juce::AudioProcessor
{
public:
    BusyLoadProcessor (double busySecondsPerBlock, bool withHelper);
    ~BusyLoadProcessor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    const juce::String getName() const override { return "Busy load"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    class Helper;

    // Spins on the calling thread for the block's busy time.
    void stayBusy() const noexcept;

    const double busySeconds;
    const bool helped;
    std::unique_ptr<Helper> helper;
};
