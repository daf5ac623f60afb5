#pragma once

#include "ql/audio/AudioProcessorStateHolder.h"
#include "ql/audio/MessageThreadTeardownLock.h"
#include "ql/audio/Processor.h"

namespace ql
{
// The processor base the host's wrapper drives: buses and layout rule, program and MIDI
// answers, the state blob, and a block wrapper that flushes denormals, slices the host
// buffer into a main and a sidechain block and hands them to the concrete processor.
//
// Threads: prepareToPlay holds the prepare lock around prepare; processBlock only *tries* it,
// writing silence instead of waiting when a preparation runs. A host never processes one
// instance on two threads at once, so the block path takes no lock of its own. The per-block
// path allocates nothing.
//
// Teardown: a host may free the processor on a thread other than the message thread. The
// concrete processor's destructor then calls holdMessageThreadUntilDestroyed() before anything
// else, so no message-thread callback meets a half-destroyed processor (see
// MessageThreadTeardownLock, the first base).
class AudioProcessor : protected MessageThreadTeardownLock,
                       public juce::AudioProcessor,
                       public AudioProcessorStateHolder,
                       public Processor
{
public:
    AudioProcessor (const ProductIdentity& productIdentity,
                    juce::AudioProcessorValueTreeState::ParameterLayout layout);
    ~AudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void memoryWarningReceived() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override { return nullptr; }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The name the single program reports; hosts and validators expect programs to have one.
    static constexpr const char* defaultProgramName = "Default";

protected:
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };

private:
    static BusesProperties busesProperties();
    void updatePosition();
    juce::dsp::AudioBlock<float> mainBlockOf (juce::AudioBuffer<float>& buffer) const;
    juce::dsp::AudioBlock<float> sidechainBlockOf (juce::AudioBuffer<float>& buffer) const;

    juce::SpinLock prepareLock;
    juce::AudioPlayHead::PositionInfo lastPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessor)
};
} // namespace ql
