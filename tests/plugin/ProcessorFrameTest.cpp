/*
 * Tests the ql::AudioProcessor frame under NimbraAudioProcessor: its bus declarations and host
 * answers, which bus layouts it accepts, and what it hands a concrete processor. ProbeProcessor, a
 * subclass with a single gain parameter, records the spec passed to prepare and the ProcessContext
 * of each process call. It then fills the main block with a marker, so tests can see which
 * channels it was allowed to write. The helpers build buffers in which channel c holds value + c,
 * and layouts with a disabled second input. A second thread can hold prepare open to show that a
 * block arriving meanwhile is silenced instead of processed.
 */
#include "plugin/NimbraAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr int blockSize = 64;
constexpr double sampleRate = 48000.0;

// The frame's constructor takes a parameter layout, and one float parameter is enough for the
// probe.
juce::AudioProcessorValueTreeState::ParameterLayout oneParameter()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 0 }, "Gain", 0.0f,
                                                             1.0f, 0.5f));
    return layout;
}

// Records what the frame hands to a concrete processor, and can hold a preparation open.
class ProbeProcessor : public ql::AudioProcessor
{
public:
    ProbeProcessor()
        : ql::AudioProcessor (oneParameter())
    {
    }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    // Records the spec and raises preparing so the test thread knows prepare has started. It then
    // spins while holdPreparation is set, which keeps the frame inside its preparation for as long
    // as the test needs.
    void prepare (const juce::dsp::ProcessSpec& preparedSpec) override
    {
        lastSpec = preparedSpec;
        preparing = true;
        while (holdPreparation)
            std::this_thread::yield();
        preparing = false;
    }

    // Copies the context's fields into members for the test to read after the block returns, and
    // counts the calls.
    void process (const ql::ProcessContext& context) override
    {
        ++processCalls;
        numChannels = context.numChannels;
        numSamples = context.numSamples;
        mainChannels = context.mainBlock.getNumChannels();
        sidechainChannels = context.sidechainBlock.getNumChannels();
        if (sidechainChannels > 0)
            firstSidechainSample = context.sidechainBlock.getSample (0, 0);
        position = context.position;

        // Flush-to-zero must be on: the smallest normal number times a half is subnormal.
        volatile float smallest = std::numeric_limits<float>::min();
        // volatile forces the multiplication to happen at run time. The product is exactly zero
        // only when flush-to-zero is on inside process.
        productOfSubnormal = smallest * 0.5f;
        context.mainBlock.fill (marker);
    }

    static constexpr float marker = 0.25f;

    // Both flags are atomic because one thread sets them while another polls them.
    std::atomic<bool> holdPreparation { false };
    std::atomic<bool> preparing { false };
    juce::dsp::ProcessSpec lastSpec {};
    int processCalls = 0;
    int numChannels = -1;
    int numSamples = -1;
    size_t mainChannels = 0;
    size_t sidechainChannels = 0;
    float firstSidechainSample = 0.0f;
    // Starts at 1, so reading 0 shows that process ran and that subnormal results were flushed.
    float productOfSubnormal = 1.0f;
    juce::AudioPlayHead::PositionInfo position;
};

// Returns whatever next holds; an empty Optional stands for a host that reports no position.
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return next; }
    juce::Optional<PositionInfo> next;
};

// Channel c is filled with value + c. For example, bufferOf (4, 1.0f) gives channels of 1, 2, 3
// and 4, so a 3.0 marks buffer channel 2, the first sidechain channel.
juce::AudioBuffer<float> bufferOf (int channels, float value)
{
    juce::AudioBuffer<float> buffer (channels, blockSize);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value + static_cast<float> (c),
                                           blockSize);
    return buffer;
}

void process (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

// Main input and output, plus a disabled second input, so the layout matches the processor's two
// declared input buses.
juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    layout.inputBuses.add (juce::AudioChannelSet::disabled());
    return layout;
}
} // namespace

TEST (ProcessorFrame, DeclaresItsBusesAndAnswersTheHostsQuestions)
{
    NimbraAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Nimbra");
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabled());
    EXPECT_EQ (processor.getBus (true, 1)->getDefaultLayout(), juce::AudioChannelSet::stereo());

    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.supportsMPE());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
}

TEST (ProcessorFrame, AcceptsOnlyMatchingMonoOrStereoMainBuses)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in;
        Set out;
        bool accepted;
    };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::disabled(), Set::stereo(), false },
    };

    NimbraAudioProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();

    // A mono sidechain alongside stereo main buses is accepted, since only the main buses must
    // match.
    auto withSidechain = layoutOf (Set::stereo(), Set::stereo());
    withSidechain.inputBuses.getReference (1) = Set::mono();
    EXPECT_TRUE (processor.checkBusesLayoutSupported (withSidechain));
}

TEST (ProcessorFrame, HandsTheConcreteProcessorAStereoBlockWithDenormalsFlushed)
{
    ProbeProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (processor.lastSpec.sampleRate, sampleRate);
    EXPECT_EQ (processor.lastSpec.maximumBlockSize, static_cast<juce::uint32> (blockSize));
    EXPECT_EQ (processor.lastSpec.numChannels, 2u);

    auto buffer = bufferOf (2, 0.0f);
    process (processor, buffer);

    EXPECT_EQ (processor.numChannels, 2);
    EXPECT_EQ (processor.numSamples, blockSize);
    EXPECT_EQ (processor.mainChannels, 2u);
    EXPECT_EQ (processor.sidechainChannels, 0u);
    // Shows that flush-to-zero is enabled around the concrete processor's work.
    EXPECT_EQ (processor.productOfSubnormal, 0.0f);
    // The last sample of channel 1 carries the marker, so the whole stereo main block was handed
    // over.
    EXPECT_EQ (buffer.getSample (1, blockSize - 1), ProbeProcessor::marker);
}

TEST (ProcessorFrame, SidechainCoversChannelsTwoAndThreeAndOutputStaysOnTheMainBus)
{
    ProbeProcessor processor;
    auto layout = layoutOf (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (sampleRate, blockSize);

    auto buffer = bufferOf (4, 1.0f);
    process (processor, buffer);

    EXPECT_EQ (processor.mainChannels, 2u);
    EXPECT_EQ (processor.sidechainChannels, 2u);
    // The sidechain view begins at buffer channel 2, which holds 3.0. Channels 2 and 3 keep 3 and
    // 4, so the marker fill on the main block never reaches them.
    EXPECT_EQ (processor.firstSidechainSample, 3.0f);
    EXPECT_EQ (buffer.getSample (2, 0), 3.0f);
    EXPECT_EQ (buffer.getSample (3, 0), 4.0f);
}

TEST (ProcessorFrame, MonoBusGetsAOneChannelBlockAndNothingBeyondTheBuffer)
{
    ProbeProcessor processor;
    ASSERT_TRUE (
        processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    processor.prepareToPlay (sampleRate, blockSize);

    auto buffer = bufferOf (1, 0.0f);
    process (processor, buffer);

    EXPECT_EQ (processor.numChannels, 1);
    EXPECT_EQ (processor.mainChannels, 1u);
    // The one channel receives the marker, and no second channel is written beyond the one-channel
    // buffer.
    EXPECT_EQ (buffer.getSample (0, 0), ProbeProcessor::marker);
}

TEST (ProcessorFrame, BlockDuringPreparationIsSilentInsteadOfWaiting)
{
    ProbeProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    processor.holdPreparation = true;
    // A second thread prepares again while holdPreparation is set. The main thread waits until
    // preparing shows that this thread is inside prepare.
    std::thread preparation { [&] { processor.prepareToPlay (sampleRate, blockSize); } };
    while (!processor.preparing)
        std::this_thread::yield();

    auto buffer = bufferOf (2, 0.5f);
    process (processor, buffer);
    processor.holdPreparation = false;
    preparation.join();

    // No process call was made and the buffer was cleared: the frame returned silence instead of
    // waiting for prepare to finish.
    EXPECT_EQ (processor.processCalls, 0);
    EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f);

    auto next = bufferOf (2, 0.5f);
    process (processor, next);
    // Once preparation is done, the next block reaches process again.
    EXPECT_EQ (processor.processCalls, 1);
}

TEST (ProcessorFrame, KeepsTheLastPositionTheHostReported)
{
    ProbeProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    auto buffer = bufferOf (2, 0.0f);

    process (processor, buffer);
    // With no play head set, the position fields stay empty.
    EXPECT_FALSE (processor.position.getBpm().hasValue());
    EXPECT_FALSE (processor.position.getTimeInSamples().hasValue());

    ScriptedPlayHead playHead;
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (96.0);
    info.setTimeInSamples (4800);
    playHead.next = info;
    processor.setPlayHead (&playHead);
    process (processor, buffer);
    EXPECT_EQ (*processor.position.getBpm(), 96.0);

    // The host now reports nothing. The position must keep the last reported 96 BPM and sample
    // 4800.
    playHead.next = {};
    process (processor, buffer);
    EXPECT_EQ (*processor.position.getBpm(), 96.0);
    EXPECT_EQ (*processor.position.getTimeInSamples(), 4800);
    // Detaches the play head before it goes out of scope.
    processor.setPlayHead (nullptr);
}
