/*
 * Loads the built VST3 bundle through the framework's VST3 host and checks what a host sees: its
 * description, its parameters and bypass, its buses, latency and tail, a dry-only pass, a state
 * round trip, host-switched freeze and repeated editor opening. The fixture scans the bundle in
 * SetUp, requires exactly one description and creates one instance from it; createInstance makes
 * more from the same description. Tests that process call prepareToPlay first and releaseResources
 * at the end. Parameters are addressed by their place in ParameterTable, relying on the host
 * listing them in that order, which the parameter-list test checks.
 */
#include "parameters/ParameterTable.h"
#include "plugin/HostParameterId.h"
#include "tests/support/HostedEditor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <string_view>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Climbs from the built path to the first directory with the .vst3 extension, so the path may name
// a file inside the bundle; a path that does not exist comes back unchanged.
juce::File builtBundle()
{
    auto file = juce::File (NIMBRA_BUILT_PLUGIN);
    while (file.exists() && !file.hasFileExtension ("vst3"))
        file = file.getParentDirectory();
    return file;
}

// Maps the table's default through the same range, step and skew a host uses, giving the 0-to-1
// value the hosted parameter should report.
float normalisedDefault (const ParameterTable::Entry& entry)
{
    const juce::NormalisableRange<float> range { entry.min, entry.max, entry.step, entry.skew };
    return range.convertTo0to1 (entry.defaultValue);
}

class HostedPlugin : public testing::Test
{
protected:
    void SetUp() override
    {
        format.findAllTypesForFile (descriptions, builtBundle().getFullPathName());
        // The path is printed on failure, so a missing or misplaced build shows where it was
        // looked for.
        ASSERT_EQ (descriptions.size(), 1) << builtBundle().getFullPathName();
        plugin = createInstance();
        ASSERT_NE (plugin, nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
        // An error text fails the test, but the instance, possibly null, is still returned for the
        // caller to check.
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    // The hosted parameter that stands for one of the twenty, found by its place in host order.
    juce::AudioProcessorParameter* parameterWithId (const char* parameterId) const
    {
        // Index i in the table is taken as index i in the host's list; the result is null when the
        // ID is not in the table.
        for (size_t i = 0; i < ParameterTable::entries.size(); ++i)
            if (std::string_view (ParameterTable::entries[i].id) == parameterId)
                return plugin->getParameters()[static_cast<int> (i)];
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_F (HostedPlugin, ScanFindsOneAudioEffectWithItsIdentity)
{
    const auto& description = *descriptions[0];
    EXPECT_EQ (description.name, "Nimbra");
    EXPECT_EQ (description.manufacturerName, "Quillfen Labs");
    EXPECT_EQ (description.version, "1.2.2");
    EXPECT_EQ (description.category, "Fx|Delay|Pitch Shift|Reverb");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_TRUE (builtBundle().getChildFile ("Contents/Resources/moduleinfo.json").existsAsFile());
}

TEST_F (HostedPlugin, ListsItsParametersThenTheWrappersBypass)
{
    const auto& parameters = plugin->getParameters();
    // The list holds one more entry than the table, because the wrapper's bypass comes last.
    ASSERT_EQ (parameters.size(), static_cast<int> (ParameterTable::entries.size()) + 1);

    for (size_t i = 0; i < ParameterTable::entries.size(); ++i)
    {
        const auto& entry = ParameterTable::entries[i];
        const auto* hosted =
            dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[static_cast<int> (i)]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getName (100), entry.name);
        EXPECT_EQ (hosted->getParameterID(), juce::String (nimbra::hostParameterId (entry.id))) << entry.id;
        // A fresh instance must both default to and currently sit at each table default.
        EXPECT_NEAR (hosted->getDefaultValue(), normalisedDefault (entry), 1.0e-6f) << entry.id;
        EXPECT_NEAR (hosted->getValue(), normalisedDefault (entry), 1.0e-6f) << entry.id;
    }
    const auto* bypass = parameters.getLast();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_EQ (plugin->getBypassParameter(), bypass);
}

TEST_F (HostedPlugin, AnswersLikeAnEffectWithoutMidiOrLatency)
{
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    plugin->prepareToPlay (sampleRate, blockSize);
    // Latency is read after prepareToPlay, when the plug-in knows the rate and block size.
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    plugin->releaseResources();
}

// Hosts that suspend a plug-in once its input is silent, and bounces that end on the tail, go
// by this answer: it must cover the delay memory the grains replay, and be infinite while
// either feedback can carry sound round again or "Freeze" holds the memory (each switched as
// host automation does).
TEST_F (HostedPlugin, ReportsATailThatCoversTheMemoryAndIsInfiniteWhileSoundRecirculatesOrIsHeld)
{
    constexpr double memorySeconds = 10.0;
    // Half-way: some feedback, and a switch turned on.
    constexpr float halfWay = 0.5f;
    plugin->prepareToPlay (sampleRate, blockSize);
    const auto drained = plugin->getTailLengthSeconds();
    EXPECT_TRUE (std::isfinite (drained));
    // Before anything is switched, the tail must be finite and exceed the ten seconds of memory.
    EXPECT_GT (drained, memorySeconds);

    for (const auto* id : { ParameterIds::feedback1, ParameterIds::feedback2, ParameterIds::freeze })
    {
        auto* parameter = parameterWithId (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (halfWay);
        EXPECT_TRUE (std::isinf (plugin->getTailLengthSeconds())) << id;
        parameter->setValueNotifyingHost (0.0f);
        // Setting each back to zero must restore exactly the finite tail, so each parameter is
        // tested alone.
        EXPECT_EQ (plugin->getTailLengthSeconds(), drained) << id;
    }
    plugin->releaseResources();
}

TEST_F (HostedPlugin, AcceptsMatchingMonoOrStereoLayoutsOnly)
{
    using Set = juce::AudioChannelSet;
    const auto layout = [] (const Set& in, const Set& out)
    {
        juce::AudioProcessor::BusesLayout result;
        result.inputBuses.add (in);
        // The second input bus is disabled in every layout, so only the main input and output
        // vary.
        result.inputBuses.add (Set::disabled());
        result.outputBuses.add (out);
        return result;
    };

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
}

TEST_F (HostedPlugin, DryOnlyMixPassesAudioThroughUnchanged)
{
    // Index 0 in host order is the dry/wet mix, and zero normalised means dry only.
    constexpr int dryWetIndex = 0;
    plugin->getParameters()[dryWetIndex]->setValueNotifyingHost (0.0f);
    plugin->prepareToPlay (sampleRate, blockSize);
    juce::Random random { 3 };
    juce::AudioBuffer<float> buffer (plugin->getTotalNumInputChannels(), blockSize);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    const juce::AudioBuffer<float> original { buffer };

    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    plugin->releaseResources();

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i));
}

TEST_F (HostedPlugin, StateSavedFromOneInstanceRestoresIntoAnother)
{
    auto& parameters = plugin->getParameters();
    constexpr int densityIndex = 1;
    constexpr int panIndex = 14;
    // 63/127 is a normalised value the restored instance must return within 1e-6, like the pan
    // value 0.125.
    const auto density64 = 63.0f / 127.0f;
    parameters[densityIndex]->setValueNotifyingHost (density64);
    parameters[panIndex]->setValueNotifyingHost (0.125f);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    auto other = createInstance();
    ASSERT_NE (other, nullptr);
    // The state is restored without prepareToPlay, so the values must arrive from the state alone.
    other->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_NEAR (other->getParameters()[densityIndex]->getValue(), density64, 1.0e-6f);
    EXPECT_NEAR (other->getParameters()[panIndex]->getValue(), 0.125f, 1.0e-6f);
}

// "Freeze" switched as host automation does holds the memory: an impulse played meanwhile is
// not recorded and never comes back (all wet, so nothing passes dry); switched off again, the
// next one returns after the delay.
TEST_F (HostedPlugin, FreezeSwitchedByTheHostHoldsTheMemory)
{
    const auto set = [this] (const char* parameterId, float value)
    {
        const auto* entry = ParameterTable::find (parameterId);
        ASSERT_NE (entry, nullptr);
        // Converts a value in the parameter's own units to normalised form with the table's range,
        // step and skew.
        const juce::NormalisableRange<float> range { entry->min, entry->max, entry->step, entry->skew };
        parameterWithId (parameterId)->setValueNotifyingHost (range.convertTo0to1 (value));
    };
    constexpr int impulseAt = 4800;
    constexpr double delaySeconds = 0.25;
    // 4800 samples of lead-in, 12000 of delay and two 256-sample blocks make 17312 samples in all.
    const auto length = impulseAt + juce::roundToInt (delaySeconds * sampleRate) + 2 * blockSize;

    plugin->setNonRealtime (true);
    plugin->prepareToPlay (sampleRate, blockSize);
    set (ParameterIds::delay, static_cast<float> (delaySeconds));
    set (ParameterIds::delayWarp, 0.0f);
    // The frozen round runs first on the same instance, so the recording round also shows that
    // turning freeze off lets recording resume.
    for (const auto frozen : { true, false })
    {
        SCOPED_TRACE (frozen ? "frozen" : "recording");
        set (ParameterIds::freeze, frozen ? 1.0f : 0.0f);
        juce::AudioBuffer<float> audio (plugin->getTotalNumInputChannels(), length);
        audio.clear();
        for (int c = 0; c < audio.getNumChannels(); ++c)
            audio.setSample (c, impulseAt, 1.0f);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += blockSize)
        {
            // The block refers to the audio's own samples, so processing is in place; the last
            // block is 160 samples (17312 - 67 × 256).
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                            std::min (blockSize, length - start));
            plugin->processBlock (block, midi);
        }
        // The magnitude covers all channels and the whole length.
        const auto peak = audio.getMagnitude (0, length);
        if (frozen)
            EXPECT_EQ (peak, 0.0f);
        else
            EXPECT_GT (peak, 0.01f);
    }
    plugin->releaseResources();
}

// As a DAW does when the user opens and closes the plug-in window: the editor goes on screen,
// its view attaches and detaches, and nothing leaks or asserts across many rounds.
TEST_F (HostedPlugin, EditorOpensAndClosesManyTimes)
{
    constexpr int rounds = 8;
    constexpr int settleMs = 60;
    plugin->prepareToPlay (sampleRate, blockSize);
    for (int round = 0; round < rounds; ++round)
        EXPECT_EQ (nimbra::test::showAndCloseEditor (*plugin, settleMs), (juce::Rectangle<int> { 900, 480 }));
    plugin->releaseResources();
}
