#include "NimbraIdentity.h"
#include "parameters/NoteDivisions.h"
#include "parameters/ParameterTable.h"
#include "tests/host/Lv2PortHost.h"
#include "tests/support/HostedEditor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/patch/patch.h>
#include <lv2/port-props/port-props.h>
#include <lv2/units/units.h>

#include <deque>
#include <map>
#include <set>

// The built Nimbra.lv2 loaded the way LV2 hosts load it: through JUCE's LV2 host, which connects
// every port and speaks the parameters as patch messages, and through a bare host that leaves
// every optional port unconnected. The VST3 built beside it is the reference for what a host sees.
namespace
{
namespace id = ParameterIds;

constexpr double sampleRate = 48000.0;
constexpr int maxBlockSize = 4096;
constexpr int blockSize = 512;
constexpr int settleMs = 100;
// The wet path ends in the limiter, whose attack lets a sudden peak through briefly: the
// engine's own tests hold its output to this ceiling under the hottest settings.
constexpr float wetCeiling = 1.5f;

const juce::File& builtLv2()
{
    static const juce::File bundle { NIMBRA_BUILT_LV2 };
    return bundle;
}

juce::File builtVst3()
{
    auto file = juce::File (NIMBRA_BUILT_PLUGIN);
    while (file.exists() && !file.hasFileExtension ("vst3"))
        file = file.getParentDirectory();
    return file;
}

// The URI an LV2 host gives a parameter: the plug-in's URI, ":" and the ID, with the characters
// a Turtle name cannot hold escaped as JUCE's wrapper escapes them (a space becomes "_20").
juce::String parameterUri (const char* parameterId)
{
    return juce::String (nimbra::identity::lv2Uri) + ":" +
           juce::URL::addEscapeChars (parameterId, true).replaceCharacter ('%', '_');
}

juce::AudioBuffer<float> noise (int numSamples, int seed, float level = 0.5f)
{
    juce::Random random { seed };
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, level * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

// The largest magnitude in the buffer, or infinity when any sample is not a finite number.
float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto sample = buffer.getSample (channel, i);
            if (!std::isfinite (sample))
                return std::numeric_limits<float>::infinity();
            peak = std::max (peak, std::abs (sample));
        }
    return peak;
}

juce::String hostStateOf (juce::AudioProcessor& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state.toString();
}

void restore (juce::AudioProcessor& plugin, const juce::String& hostState)
{
    plugin.setStateInformation (hostState.toRawUTF8(), static_cast<int> (hostState.getNumBytesAsUTF8()));
}

// The LV2 host saves the plug-in's own state (the blob a VST3 host gets) as one string in its
// Turtle, in JUCE's base-64 text, under the plug-in URI's ":StateString" key.
juce::String encodedPluginStateIn (const juce::String& hostState)
{
    return hostState.fromFirstOccurrenceOf (":StateString> \"", false, false)
        .upToFirstOccurrenceOf ("\"", false, false);
}

std::unique_ptr<juce::XmlElement> pluginStateIn (const juce::String& hostState)
{
    juce::MemoryBlock blob;
    if (!blob.fromBase64Encoding (encodedPluginStateIn (hostState)))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
}

juce::String withPluginState (const juce::String& hostState, const juce::XmlElement& state)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (state, blob);
    return hostState.replace (encodedPluginStateIn (hostState), blob.toBase64Encoding());
}

class HostedLv2 : public testing::Test
{
protected:
    void SetUp() override
    {
        formats.addDefaultFormats();
        lv2 = formatNamed ("LV2");
        vst3 = formatNamed ("VST3");
        ASSERT_NE (lv2, nullptr) << "this program must link JUCE with LV2 hosting";
        ASSERT_NE (vst3, nullptr);

        lv2->findAllTypesForFile (lv2Descriptions, builtLv2().getFullPathName());
        ASSERT_EQ (lv2Descriptions.size(), 1) << builtLv2().getFullPathName();
        plugin = createLv2();
        ASSERT_NE (plugin, nullptr);
    }

    juce::AudioPluginFormat* formatNamed (const juce::String& name)
    {
        for (auto* format : formats.getFormats())
            if (format->getName() == name)
                return format;
        return nullptr;
    }

    std::unique_ptr<juce::AudioPluginInstance> createLv2()
    {
        juce::String error;
        auto instance =
            lv2->createInstanceFromDescription (*lv2Descriptions[0], sampleRate, maxBlockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    std::unique_ptr<juce::AudioPluginInstance> createVst3()
    {
        juce::OwnedArray<juce::PluginDescription> descriptions;
        vst3->findAllTypesForFile (descriptions, builtVst3().getFullPathName());
        if (descriptions.size() != 1)
            return nullptr;
        juce::String error;
        return vst3->createInstanceFromDescription (*descriptions[0], sampleRate, maxBlockSize, error);
    }

    // JUCE's LV2 host lists the parameters sorted by URI, each named by "des:" and its URI (the
    // bypass, a port, comes first); this finds one by its parameter ID.
    static juce::AudioProcessorParameter* find (juce::AudioPluginInstance& instance, const char* parameterId)
    {
        for (auto* parameter : instance.getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
                hosted != nullptr && hosted->getParameterID() == "des:" + parameterUri (parameterId))
                return parameter;
        ADD_FAILURE() << "no parameter " << parameterId;
        return nullptr;
    }

    // Sets a parameter in its own units through the LV2 host, which sends it with the next block.
    void set (const char* parameterId, float value)
    {
        const auto* entry = ParameterTable::find (parameterId);
        ASSERT_NE (entry, nullptr);
        auto* parameter = find (*plugin, parameterId);
        ASSERT_NE (parameter, nullptr);
        // LV2 ranges are linear from the minimum to the maximum.
        parameter->setValueNotifyingHost ((value - entry->min) / (entry->max - entry->min));
    }

    // Runs the input through in blocks of the given length, in place.
    void process (juce::AudioBuffer<float>& audio, int blockLength = blockSize)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += blockLength)
        {
            const auto length = std::min (blockLength, audio.getNumSamples() - start);
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                            length);
            plugin->processBlock (block, midi);
        }
    }

    juce::AudioPluginFormatManager formats;
    juce::AudioPluginFormat* lv2 = nullptr;
    juce::AudioPluginFormat* vst3 = nullptr;
    juce::OwnedArray<juce::PluginDescription> lv2Descriptions;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace

TEST_F (HostedLv2, DescribesTheSameEffectAsTheVst3)
{
    const auto& description = *lv2Descriptions[0];
    EXPECT_EQ (description.fileOrIdentifier, nimbra::identity::lv2Uri);
    EXPECT_EQ (description.name, "Nimbra");
    EXPECT_EQ (description.manufacturerName, "Quillfen Labs");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);

    // One stereo input and one stereo output: the sidechain the VST3 offers is left out here.
    EXPECT_EQ (plugin->getBusCount (true), 1);
    EXPECT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

// Hosts see the VST3's parameters under the same names, with the same steps, ranges and defaults,
// plus the bypass, and the switches as switches (which VST3 has no word for). The one difference is by design: the note index is
// labelled with its divisions, since an LV2 host has no other text for a value.
TEST_F (HostedLv2, ListsTheVst3sParametersWithTheirNamesRangesAndDefaults)
{
    const auto reference = createVst3();
    ASSERT_NE (reference, nullptr);
    ASSERT_EQ (plugin->getParameters().size(), reference->getParameters().size());
    ASSERT_EQ (reference->getParameters().size(), static_cast<int> (ParameterTable::entries.size()) + 1);

    for (size_t i = 0; i < ParameterTable::entries.size(); ++i)
    {
        const auto& entry = ParameterTable::entries[i];
        SCOPED_TRACE (entry.id);
        const auto* expected = reference->getParameters()[static_cast<int> (i)];
        const auto* parameter = find (*plugin, entry.id);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getName (100), expected->getName (100));
        EXPECT_EQ (parameter->isDiscrete(), expected->isDiscrete());
        // The cut-offs' defaults lie at the ends of their ranges, where the VST3's skew and the
        // LV2's linear range agree, so every default compares in normalised form.
        EXPECT_NEAR (parameter->getDefaultValue(), expected->getDefaultValue(), 1.0e-6f);

        EXPECT_EQ (parameter->isBoolean(), entry.kind == ParameterTable::Kind::boolean);
        if (parameter->isDiscrete())
        {
            const auto numSteps = expected->getNumSteps();
            EXPECT_EQ (parameter->getNumSteps(), numSteps);
            for (int step = 0; step < numSteps; ++step)
            {
                const auto value = static_cast<float> (step) / static_cast<float> (numSteps - 1);
                EXPECT_EQ (parameter->getText (value, 100),
                           std::string_view (entry.id) == id::delayBpm
                               ? juce::String (NoteDivisions::table[static_cast<size_t> (step)].text)
                               : expected->getText (value, 100))
                    << step;
            }
        }
        else
        {
            EXPECT_FLOAT_EQ (parameter->getText (0.0f, 100).getFloatValue(), entry.min);
            EXPECT_FLOAT_EQ (parameter->getText (1.0f, 100).getFloatValue(), entry.max);
        }
    }

    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_EQ (plugin->getBypassParameter()->getName (100), reference->getBypassParameter()->getName (100));
}

// Some hosts list the parameters in the order the bundle declares them.
TEST_F (HostedLv2, DescriptionDeclaresTheParametersInHostOrder)
{
    const auto lines = juce::StringArray::fromLines (builtLv2().getChildFile ("dsp.ttl").loadFileAsString());
    juce::StringArray declared;
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].startsWith ("plug:") && lines[i + 1].trim() == "a lv2:Parameter ;")
            declared.add (lines[i].fromFirstOccurrenceOf ("plug:", false, false).trim());

    juce::StringArray expected;
    for (const auto& entry : ParameterTable::entries)
        expected.add (parameterUri (entry.id).fromLastOccurrenceOf (":", false, false));
    EXPECT_EQ (declared, expected);
}

TEST_F (HostedLv2, DryOnlyMixReturnsTheInputBitForBit)
{
    plugin->prepareToPlay (sampleRate, maxBlockSize);
    set (id::dryWet, 0.0f);
    auto audio = noise (8 * blockSize, 3);
    const auto input = audio;
    process (audio);

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_EQ (audio.getSample (channel, i), input.getSample (channel, i)) << channel << ", " << i;
    plugin->releaseResources();
}

// With no spread in time or pitch every grain starts "Delay" samples behind the end of the
// recording, whose newest sample is one sample old by then, so a click returns one sample short
// of the delay time (as in the VST3). The grains' 4-point interpolator spreads it over its taps,
// two of which reach ahead of the read position; before those, nothing is heard.
TEST_F (HostedLv2, AnImpulseComesBackAtTheDelayTime)
{
    constexpr float delaySeconds = 0.25f;
    constexpr int impulseAt = 4800; // after the gains' start-up ramps
    constexpr int tapsAhead = 2;
    const auto echoAt = impulseAt + juce::roundToInt (static_cast<double> (delaySeconds) * sampleRate) - 1;

    plugin->setNonRealtime (true); // grains are drawn with each block, as in an offline render
    plugin->prepareToPlay (sampleRate, maxBlockSize);
    set (id::delay, delaySeconds);
    set (id::delayWarp, 0.0f);

    juce::AudioBuffer<float> audio (2, echoAt + 2 * blockSize);
    audio.clear();
    audio.setSample (0, impulseAt, 1.0f);
    audio.setSample (1, impulseAt, 1.0f);
    process (audio);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* samples = audio.getReadPointer (channel);
        const auto* loudest =
            std::max_element (samples, samples + audio.getNumSamples(),
                              [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_EQ (loudest - samples, echoAt) << channel;
        EXPECT_GT (std::abs (*loudest), 0.01f) << channel;
        EXPECT_EQ (audio.getMagnitude (channel, 0, echoAt - tapsAhead), 0.0f) << channel;
    }
    plugin->releaseResources();
}

// "Freeze" switched by the host holds the memory: an impulse played meanwhile is not recorded
// and never comes back; switched off again, the next one returns.
TEST_F (HostedLv2, FreezeSwitchedByTheHostHoldsTheMemory)
{
    constexpr int impulseAt = 4800;
    const auto length = impulseAt + juce::roundToInt (0.25 * sampleRate) + 2 * blockSize;

    plugin->setNonRealtime (true);
    plugin->prepareToPlay (sampleRate, maxBlockSize);
    set (id::delay, 0.25f);
    set (id::delayWarp, 0.0f);
    for (const auto frozen : { true, false })
    {
        SCOPED_TRACE (frozen ? "frozen" : "recording");
        set (id::freeze, frozen ? 1.0f : 0.0f);
        juce::AudioBuffer<float> audio (2, length);
        audio.clear();
        audio.setSample (0, impulseAt, 1.0f);
        audio.setSample (1, impulseAt, 1.0f);
        process (audio);
        if (frozen)
            EXPECT_EQ (peakOf (audio), 0.0f);
        else
            EXPECT_GT (peakOf (audio), 0.01f);
    }
    plugin->releaseResources();
}

TEST_F (HostedLv2, HotSettingsStayFiniteAndWithinTheLimitersBound)
{
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (sampleRate, maxBlockSize);
    set (id::density, 128.0f);
    set (id::inputGain, 12.0f);
    set (id::feedback1, 0.99f);
    set (id::feedback2, 0.99f);
    set (id::pitch, 7.0f);
    set (id::pitchSpread, 1.0f);
    set (id::delay, 0.05f);

    constexpr int seconds = 4;
    auto audio = noise (seconds * static_cast<int> (sampleRate), 5, 1.0f);
    process (audio);
    const auto peak = peakOf (audio);
    EXPECT_LE (peak, wetCeiling);
    EXPECT_GT (peak, 0.1f);
    plugin->releaseResources();
}

// The only layout the LV2 declares is stereo in and out, so what varies is the block length
// (1 to the prepared maximum, in any order) and the rate, which JUCE's host changes by
// creating the plug-in anew with its state.
TEST_F (HostedLv2, EveryBlockLengthAndASampleRateChangeWork)
{
    const int blockLengths[] = { 1, 2, 3, 64, 100, 511, 4096, 7, 1024 };
    int seed = 0;
    for (const auto rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        plugin->prepareToPlay (rate, maxBlockSize);
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (plugin->getBusesLayout()));
        for (const auto length : blockLengths)
        {
            auto audio = noise (length, ++seed);
            process (audio, length);
            EXPECT_LE (peakOf (audio), wetCeiling) << length;
        }
        plugin->releaseResources();
    }
}

// A non-finite sample is silenced where it enters, so it reaches neither the dry path nor the
// delay memory that every later grain reads.
TEST_F (HostedLv2, NonFiniteInputNeverReachesTheOutput)
{
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (sampleRate, maxBlockSize);
    set (id::dryWet, 0.5f);
    set (id::delay, 0.05f);

    auto audio = noise (static_cast<int> (sampleRate), 9);
    for (int i = 0; i < audio.getNumSamples(); i += 997)
    {
        audio.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
        audio.setSample (1, i + 1, std::numeric_limits<float>::infinity());
    }
    process (audio);
    EXPECT_LT (peakOf (audio), wetCeiling);
    plugin->releaseResources();
}

TEST_F (HostedLv2, EditorOpensAndClosesThroughTheX11Ui)
{
    plugin->prepareToPlay (sampleRate, maxBlockSize);
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ (nimbra::test::showAndCloseEditor (*plugin, settleMs), (juce::Rectangle<int> { 900, 480 }));
    plugin->releaseResources();
}

// A state saved through the LV2, with every parameter away from its default and the editor's
// attributes set, restores into a new instance exactly: that instance saves the same state.
TEST_F (HostedLv2, StateRoundTripIsExact)
{
    plugin->prepareToPlay (sampleRate, maxBlockSize);
    auto audio = noise (blockSize, 1);
    process (audio);

    // The attributes as the editor writes them, put in through the LV2's own state.
    const auto initial = hostStateOf (*plugin);
    auto state = pluginStateIn (initial);
    ASSERT_NE (state, nullptr);
    auto* attributes = state->getChildByName ("Attributes");
    ASSERT_NE (attributes, nullptr);
    attributes->setAttribute ("colour", "FF3FA7D6");
    attributes->setAttribute ("scale", 0.75);
    restore (*plugin, withPluginState (initial, *state));

    std::map<juce::String, float> values;
    for (const auto& entry : ParameterTable::entries)
    {
        auto* parameter = find (*plugin, entry.id);
        ASSERT_NE (parameter, nullptr);
        values[entry.id] = parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f;
        parameter->setValueNotifyingHost (values[entry.id]);
    }
    // The host hands the new values to the plug-in with the next block.
    process (audio);

    const auto saved = hostStateOf (*plugin);
    const auto savedState = pluginStateIn (saved);
    ASSERT_NE (savedState, nullptr);
    ASSERT_NE (savedState->getChildByName ("Attributes"), nullptr);
    EXPECT_EQ (savedState->getChildByName ("Attributes")->getStringAttribute ("colour"), "FF3FA7D6");
    EXPECT_EQ (savedState->getChildByName ("Attributes")->getDoubleAttribute ("scale"), 0.75);

    plugin->releaseResources();
    plugin = createLv2();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, maxBlockSize);
    restore (*plugin, saved);
    // The plug-in reports its restored values to the host with the next block.
    process (audio);
    for (const auto& entry : ParameterTable::entries)
        EXPECT_EQ (find (*plugin, entry.id)->getValue(), values[entry.id]) << entry.id;
    EXPECT_EQ (hostStateOf (*plugin), saved);
}

// A host may leave any optional port unconnected; the LV2 then neither reads nor writes it. JUCE's
// host connects every port, so a bare host runs the plug-in here, at two rates and every length.
TEST (Lv2Ports, RunWithEveryOptionalPortLeftUnconnected)
{
    const int blockLengths[] = { 1, 17, 256, 4096, 3 };
    for (const auto rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        nimbra::test::Lv2PortHost host (builtLv2(), nimbra::identity::lv2Uri, rate, maxBlockSize);
        ASSERT_TRUE (host.isInstantiated());
        EXPECT_EQ (host.getNumAudioInputs(), 2);
        EXPECT_EQ (host.getNumAudioOutputs(), 2);
        EXPECT_EQ (host.getUnconnectedPorts(), juce::StringArray ({ "latency", "freeWheeling", "enabled" }));

        int seed = 0;
        for (const auto length : blockLengths)
        {
            auto audio = noise (length, ++seed);
            host.process (audio);
            EXPECT_LE (peakOf (audio), wetCeiling) << length;
        }
    }
}

namespace
{
using Announcements = std::map<juce::String, float>;

// The reported values by parameter URI; a parameter reported twice in one block fails.
Announcements byParameter (const std::vector<nimbra::test::Lv2PortHost::Announcement>& announcements)
{
    Announcements values;
    for (const auto& [uri, value] : announcements)
        EXPECT_TRUE (values.emplace (uri, value).second) << uri << " reported twice";
    return values;
}

// The same parameters with the same values, as far as single precision carries them.
void expectSameValues (const Announcements& actual, const Announcements& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (const auto& [uri, value] : expected)
    {
        const auto found = actual.find (uri);
        ASSERT_NE (found, actual.end()) << uri;
        EXPECT_NEAR (found->second, value, 1.0e-5f * std::max (1.0f, std::abs (value))) << uri;
    }
}

Announcements tableDefaults()
{
    Announcements values;
    for (const auto& entry : ParameterTable::entries)
        values[parameterUri (entry.id)] = entry.defaultValue;
    return values;
}

// A host not built on JUCE, after it has created and activated the plug-in and run its first
// block (whose announcements it has read).
class Lv2Announcements : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (host.isInstantiated());
        host.processSilence();
        initial = host.takeAnnouncements();
    }

    nimbra::test::Lv2PortHost host { builtLv2(), nimbra::identity::lv2Uri, sampleRate, maxBlockSize };
    std::vector<nimbra::test::Lv2PortHost::Announcement> initial;
};
} // namespace

// Hosts that know a patch parameter only from the plug-in's messages start every control at zero.
TEST_F (Lv2Announcements, AnActivatedInstanceTellsTheHostEveryValueOnce)
{
    expectSameValues (byParameter (initial), tableDefaults());
    host.processSilence();
    EXPECT_TRUE (host.takeAnnouncements().empty());
}

TEST_F (Lv2Announcements, PatchGetIsAnsweredForOneParameterOrForAll)
{
    host.sendPatchGet (parameterUri (id::density));
    host.processSilence();
    expectSameValues (byParameter (host.takeAnnouncements()), { { parameterUri (id::density), 12.0f } });

    host.sendPatchGet();
    host.processSilence();
    expectSameValues (byParameter (host.takeAnnouncements()), tableDefaults());

    host.sendPatchGet (juce::String (nimbra::identity::lv2Uri) + ":NoSuchParameter");
    host.processSilence();
    EXPECT_TRUE (host.takeAnnouncements().empty());
}

// The host hears back the value the parameter took: rounded to its step, kept within its range.
TEST_F (Lv2Announcements, AValueTheHostSetsIsEchoedAsTheParameterTookIt)
{
    struct Case
    {
        const char* parameterId;
        float sent;
        float taken;
    };
    const Case cases[] = {
        { id::density, 40.6f, 41.0f },  { id::delayBpm, 7.0f, 7.0f },      { id::feedback1, 5.0f, 0.99f },
        { id::pitch, -30.0f, -12.0f },  { id::loPassFreq, 1000.0f, 1000.0f }, { id::bpmSnap, 1.0f, 1.0f },
        { id::pitchSnap, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameterId);
        host.sendPatchSet (parameterUri (c.parameterId), c.sent);
        host.processSilence();
        const auto echoed = host.takeAnnouncements();
        ASSERT_EQ (echoed.size(), 1u);
        EXPECT_EQ (echoed[0].parameterUri, parameterUri (c.parameterId));
        EXPECT_NEAR (echoed[0].value, c.taken, 1.0e-3f);
    }
    host.processSilence();
    EXPECT_TRUE (host.takeAnnouncements().empty());
}

// A restore changes values the host never asked to change, and the host cannot tell which.
TEST_F (Lv2Announcements, ARestoredStateIsAnnouncedWithEveryValue)
{
    nimbra::test::Lv2PortHost source { builtLv2(), nimbra::identity::lv2Uri, sampleRate, maxBlockSize };
    ASSERT_TRUE (source.isInstantiated());
    const Announcements changed { { parameterUri (id::density), 99.0f },
                                  { parameterUri (id::bpmSnap), 1.0f },
                                  { parameterUri (id::loPassFreq), 500.0f } };
    for (const auto& [uri, value] : changed)
        source.sendPatchSet (uri, value);
    source.processSilence();
    const auto state = source.saveState();
    ASSERT_FALSE (state.empty());

    ASSERT_TRUE (host.restoreState (state));
    host.processSilence();
    auto expected = tableDefaults();
    for (const auto& [uri, value] : changed)
        expected[uri] = value;
    expectSameValues (byParameter (host.takeAnnouncements()), expected);
}

// A host frees an instance on a thread of its own, while the plug-in's message thread keeps
// writing every instance's latest parameter values into its saved tree (first a tenth of a second
// after the instance is made, then every few hundredths while values keep changing). Instances
// that live past their first writes take new values every block and are freed one after another,
// at whatever point of those writes the host happens to be; the ones still running keep taking
// every value.
TEST (Lv2Teardown, InstancesFreedWhileTheirValuesChangeLeaveTheOthersRunning)
{
    using nimbra::test::Lv2PortHost;
    constexpr int liveInstances = 8;
    constexpr double lifetimeMs = 160.0;
    constexpr double runMs = 3000.0;

    struct Live
    {
        std::unique_ptr<Lv2PortHost> host;
        double createdAtMs;
    };
    std::deque<Live> live;
    int freed = 0;
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    for (int round = 0;; ++round)
    {
        const auto nowMs = juce::Time::getMillisecondCounterHiRes();
        if (nowMs - startMs > runMs)
            break;
        if (!live.empty() && nowMs - live.front().createdAtMs > lifetimeMs)
        {
            live.pop_front();
            ++freed;
        }
        if (static_cast<int> (live.size()) < liveInstances)
        {
            live.push_back ({ std::make_unique<Lv2PortHost> (builtLv2(), nimbra::identity::lv2Uri, sampleRate,
                                                             maxBlockSize),
                              nowMs });
            ASSERT_TRUE (live.back().host->isInstantiated());
            // What a new instance announces first.
            live.back().host->processSilence();
            live.back().host->takeAnnouncements();
        }

        // Every value moves between its ends, so each instance always has values to write.
        Announcements sent;
        for (const auto& entry : ParameterTable::entries)
            sent[parameterUri (entry.id)] = round % 2 == 0 ? entry.min : entry.max;
        for (auto& instance : live)
        {
            for (const auto& [uri, value] : sent)
                instance.host->sendPatchSet (uri, value);
            instance.host->processSilence();
            expectSameValues (byParameter (instance.host->takeAnnouncements()), sent);
        }
        if (testing::Test::HasFailure())
            return;
    }
    EXPECT_GE (freed, liveInstances);
}

// What a host not built on JUCE reads from the bundle, read the way such hosts read it with lilv:
// every parameter a host may set, its value type, range, default, unit and scale.
TEST (Lv2Description, TellsHostsWhatEachParameterIs)
{
    const std::map<std::string_view, std::string> expectedUnits {
        { id::pitch, LV2_UNITS__semitone12TET }, { id::delay, LV2_UNITS__s },
        { id::hiPassFreq, LV2_UNITS__hz },       { id::loPassFreq, LV2_UNITS__hz },
        { id::inputGain, LV2_UNITS__db },        { id::outputGain, LV2_UNITS__db },
    };
    const std::set<std::string_view> logarithmic { id::hiPassFreq, id::loPassFreq };
    const std::map<ParameterTable::Kind, std::string> valueTypes {
        { ParameterTable::Kind::floating, LV2_ATOM__Float },
        { ParameterTable::Kind::integer, LV2_ATOM__Int },
        { ParameterTable::Kind::boolean, LV2_ATOM__Bool },
    };

    struct WorldFree
    {
        void operator() (LilvWorld* world) const { lilv_world_free (world); }
    };
    struct NodeFree
    {
        void operator() (LilvNode* node) const { lilv_node_free (node); }
    };
    using Node = std::unique_ptr<LilvNode, NodeFree>;
    const std::unique_ptr<LilvWorld, WorldFree> world { lilv_world_new() };
    const auto uri = [&] (const juce::String& text) { return Node { lilv_new_uri (world.get(), text.toRawUTF8()) }; };
    const auto valueOf = [&] (const Node& subject, const char* predicate)
    { return Node { lilv_world_get (world.get(), subject.get(), uri (predicate).get(), nullptr) }; };

    const Node bundle { lilv_new_file_uri (world.get(), nullptr,
                                           juce::File::addTrailingSeparator (builtLv2().getFullPathName()).toRawUTF8()) };
    lilv_world_load_bundle (world.get(), bundle.get());
    const auto plugin = uri (nimbra::identity::lv2Uri);
    // A host reads a plug-in's description once it looks at the plug-in.
    const auto* loaded = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), plugin.get());
    ASSERT_NE (loaded, nullptr);
    EXPECT_GT (lilv_plugin_get_num_ports (loaded), 0u);
    auto* writable = lilv_world_find_nodes (world.get(), plugin.get(), uri (LV2_PATCH__writable).get(), nullptr);
    ASSERT_NE (writable, nullptr);
    EXPECT_EQ (lilv_nodes_size (writable), ParameterTable::entries.size());

    for (const auto& entry : ParameterTable::entries)
    {
        SCOPED_TRACE (entry.id);
        const auto property = uri (parameterUri (entry.id));
        EXPECT_TRUE (lilv_nodes_contains (writable, property.get()));

        const auto range = valueOf (property, LILV_NS_RDFS "range");
        ASSERT_NE (range, nullptr);
        EXPECT_EQ (std::string (lilv_node_as_uri (range.get())), valueTypes.at (entry.kind));
        for (const auto& [predicate, expected] : { std::pair { LV2_CORE__minimum, entry.min },
                                                   std::pair { LV2_CORE__maximum, entry.max },
                                                   std::pair { LV2_CORE__default, entry.defaultValue } })
        {
            const auto value = valueOf (property, predicate);
            ASSERT_NE (value, nullptr) << predicate;
            EXPECT_FLOAT_EQ (lilv_node_as_float (value.get()), expected) << predicate;
        }

        const auto unit = valueOf (property, LV2_UNITS__unit);
        const auto expectedUnit = expectedUnits.find (entry.id);
        const auto unitUri = unit != nullptr ? std::string (lilv_node_as_uri (unit.get())) : std::string();
        EXPECT_EQ (unitUri, expectedUnit != expectedUnits.end() ? expectedUnit->second : std::string());

        EXPECT_EQ (lilv_world_ask (world.get(), property.get(), uri (LV2_CORE__portProperty).get(),
                                   uri (LV2_PORT_PROPS__logarithmic).get()),
                   logarithmic.contains (entry.id));
    }
    lilv_nodes_free (writable);
}
