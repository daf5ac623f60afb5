/*
 * Checks how the processor saves and restores its state blob. The blob is an 8-byte header (a
 * four-byte magic and a little-endian byte count), then single-line XML text, then a NUL byte.
 * Free helpers turn a processor into a blob, a blob into its XML text and XML text back into a
 * blob, so each test can inspect or edit the XML between saves. A fixture holds one
 * NimbraAudioProcessor and sets parameters by their plain values. The tests cover the layout of a
 * fresh save, round trips between instances, malformed or hostile blobs that must change nothing,
 * children missing from a state, partial parameter lists, files from older releases, and the two
 * compared parameter sets.
 */
#include "parameters/ParameterIds.h"
#include "parameters/ParameterTable.h"
#include "plugin/NimbraAudioProcessor.h"
#include "plugin/NimbraProductIdentity.h"
#include "tests/support/HostileXml.h"
#include "tests/support/ParameterHelpers.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
// Four bytes of magic plus a four-byte count of the XML text's bytes, which the fresh-instance
// test reads back.
constexpr size_t headerBytes = 8;

juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

juce::String xmlTextOf (const juce::MemoryBlock& blob)
{
    // Skips the header and drops the final NUL byte, so a 100-byte blob yields 91 bytes of UTF-8
    // text.
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + headerBytes,
                                   static_cast<int> (blob.getSize() - headerBytes - 1));
}

juce::MemoryBlock blobOf (const juce::String& xmlText)
{
    juce::MemoryBlock blob;
    // The text must parse, because the result of parseXML is dereferenced at once; callers pass
    // only well-formed literals or text built from a parsed save.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), blob);
    return blob;
}

void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& blob)
{
    // Hands the raw bytes to the processor exactly as a host would, with the size narrowed to int.
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
}

// Records the child a registered object receives on restore.
class ProbeSerializable : public ql::Processor
{
public:
    // Built on the processor's state holder under the type "Zeta", so a restore hands it a child
    // of that type and a save asks it to write one.
    explicit ProbeSerializable (ql::AudioProcessorStateHolder& holder)
        : ql::Processor (holder, "Zeta", "Zeta")
    {
    }
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const ql::ProcessContext&) override {}
    // Writes a marker so a later save shows that this object's serialize was called.
    void serialize (juce::ValueTree& child) override { child.setProperty ("written", 1, nullptr); }
    // Keeps a deep copy, so later changes to the processor's state tree cannot alter what the
    // restore delivered.
    void deserialize (juce::ValueTree& child) override { received = child.createCopy(); }

    juce::ValueTree received;
};

class PluginState : public testing::Test
{
protected:
    // Reads the plain value, for example 800 Hz rather than its normalised position, from the
    // parameter's atomic.
    float value (const char* id) { return processor.getValueTreeState().getRawParameterValue (id)->load(); }

    void set (const char* id, float plainValue)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        // Converts the plain value into the parameter's 0..1 range and notifies the host, as a
        // user edit would.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void giveAttributes()
    {
        // Gives the attributes tree two properties, so a test can tell whether attributes survive
        // a restore or are cleared.
        processor.getAttributes().setProperty (ql::StateIds::colour, "FF75FBC0", nullptr);
        processor.getAttributes().setProperty (ql::StateIds::scale, 1.5, nullptr);
    }

    NimbraAudioProcessor processor;
};
} // namespace

TEST_F (PluginState, FreshInstanceSavesTheFrameworksXmlWrapperAroundTheStateTree)
{
    const auto blob = stateOf (processor);
    // The blob must hold at least the header, the NUL and one byte of text before the header
    // fields are read.
    ASSERT_GT (blob.getSize(), headerBytes + 1);
    const auto* bytes = static_cast<const char*> (blob.getData());

    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    // The count covers the text alone: total size minus the 8 header bytes minus the trailing NUL.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - headerBytes - 1);
    EXPECT_EQ (bytes[blob.getSize() - 1], '\0');

    const auto text = xmlTextOf (blob);
    // The text is one line, so whole runs of elements can be matched as literal strings.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    // The framework keeps a fresh parameter tree sorted by ID.
    EXPECT_TRUE (text.startsWith ("<State><Parameters><PARAM id=\"BPM-Snap\" value=\"0.0\"/>"
                                  "<PARAM id=\"Delay\" value=\"0.199999988079071\"/>"))
        << text;
    EXPECT_TRUE (
        text.contains ("<PARAM id=\"Stereo-Spread\" value=\"0.0\"/></Parameters><Properties/><Serialized>"))
        << text;
    // The editor's second parameter set, a copy of the first, then the processor's own element.
    EXPECT_TRUE (text.contains (
        "<Serialized><ABCompare current=\"A\"><Parameters><PARAM id=\"Dry-Wet\" value=\"1.0\"/>"))
        << text;
    EXPECT_TRUE (text.endsWith ("</ABCompare><AudioProcessor/></Serialized><Attributes/></State>")) << text;

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    const auto* parameters = xml->getChildByName ("Parameters");
    ASSERT_NE (parameters, nullptr);
    // A fresh save holds exactly one PARAM element per parameter.
    ASSERT_EQ (parameters->getNumChildElements(), ParameterIds::numParameters);
    // Values are stored as plain numbers, not normalised: 10 and 22000 here.
    EXPECT_EQ (parameters->getChildByAttribute ("id", "Hi-Pass Freq")->getDoubleAttribute ("value"), 10.0);
    EXPECT_EQ (parameters->getChildByAttribute ("id", "Lo-Pass Freq")->getDoubleAttribute ("value"), 22000.0);
}

TEST_F (PluginState, SavedStateRestoresIntoAnotherInstance)
{
    set (ParameterIds::density, 64.0f);
    set (ParameterIds::loPassFreq, 800.0f);
    set (ParameterIds::bpmSnap, 1.0f);
    set (ParameterIds::freeze, 1.0f);
    // Attributes are set too, so the round trip covers more than parameters.
    giveAttributes();

    NimbraAudioProcessor other;
    restore (other, stateOf (processor));

    for (const auto* parameter : processor.getParameters())
    {
        const auto& id = dynamic_cast<const juce::RangedAudioParameter&> (*parameter).getParameterID();
        EXPECT_EQ (other.getValueTreeState().getRawParameterValue (id)->load(),
                   processor.getValueTreeState().getRawParameterValue (id)->load())
            << id;
    }
    // A restore leaves a "dirty" property set to false on the receiving instance.
    EXPECT_EQ (other.getProperties()[ql::StateIds::dirty], juce::var (false));
    EXPECT_EQ (other.getAttributes()[ql::StateIds::colour].toString(), "FF75FBC0");

    // Apart from the "dirty" mark a restore leaves, both now save the same bytes.
    processor.getProperties().setProperty (ql::StateIds::dirty, false, nullptr);
    // The two saves are compared byte for byte, header included.
    EXPECT_EQ (stateOf (other), stateOf (processor));
}

TEST_F (PluginState, BlobsThatAreNotAStateChangeNothing)
{
    set (ParameterIds::density, 40.0f);
    giveAttributes();
    // The reference save taken before each rejected blob is tried.
    const auto before = stateOf (processor);

    const auto valid = blobOf ("<State><Parameters><PARAM id=\"Density\" value=\"3\"/></Parameters></State>");
    auto badMagic = valid;
    // A changed first byte breaks the magic.
    static_cast<char*> (badMagic.getData())[0] = 'X';
    // Only the header remains, with no text after it.
    const juce::MemoryBlock shortBlob (valid.getData(), headerBytes);
    auto zeroCount = valid;
    // Index 1 of the block seen as 32-bit words is the count field, bytes 4 to 7; here it is set
    // to zero.
    static_cast<juce::uint32*> (zeroCount.getData())[1] = 0;
    auto negativeCount = valid;
    // The top bit is set, so the count is negative if read as a signed 32-bit int.
    static_cast<juce::uint32*> (negativeCount.getData())[1] = 0x80000000u;

    const juce::MemoryBlock rejected[] = {
        badMagic,
        shortBlob,
        zeroCount,
        negativeCount,
        blobOf ("<Parameters><PARAM id=\"Density\" value=\"3\"/></Parameters>"),
        []
        {
            juce::MemoryBlock notXml;
            juce::MemoryOutputStream out (notXml, false);
            out.write ("VC2!", 4);
            out.writeInt (9);
            out.write ("<State><P", 9);
            out.writeByte (0);
            return notXml;
        }(),
        {},
    };

    for (const auto& blob : rejected)
    {
        restore (processor, blob);
        // Each rejected blob must leave the saved bytes identical to the reference.
        EXPECT_EQ (stateOf (processor), before);
        // A rejected blob must not even add the "dirty" mark that a successful restore leaves.
        EXPECT_FALSE (processor.getProperties().hasProperty (ql::StateIds::dirty));
    }
}

// Hosts hand over whatever a project file holds: none of it may crash, hang or half-restore.
TEST_F (PluginState, HostileBlobsChangeNothingAndReturnQuickly)
{
    set (ParameterIds::density, 40.0f);
    giveAttributes();
    const auto before = stateOf (processor);

    // The blobs and the time each may take come from the shared hostile-XML helper, and the
    // allowance scales with the blob's size.
    for (const auto& hostile : nimbra::test::HostileXml::stateBlobs())
    {
        SCOPED_TRACE (hostile.description);
        const auto start = std::chrono::steady_clock::now();
        // Only the wall-clock time of the restore call itself is measured.
        processor.setStateInformation (hostile.bytes.data(), static_cast<int> (hostile.bytes.size()));
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        EXPECT_LT (seconds, nimbra::test::HostileXml::secondsAllowedFor (hostile.bytes.size()));
        EXPECT_EQ (stateOf (processor), before);
    }
}

TEST_F (PluginState, AByteCountBeyondTheDataIsCutToTheData)
{
    auto blob = blobOf ("<State><Parameters><PARAM id=\"Density\" value=\"3\"/></Parameters></State>");
    // Claims 1,048,576 bytes of text in a blob of well under a hundred; the restore reads only the
    // bytes that are present, so Density still becomes 3.
    static_cast<juce::uint32*> (blob.getData())[1] = 1u << 20;
    restore (processor, blob);
    EXPECT_EQ (value (ParameterIds::density), 3.0f);
}

TEST_F (PluginState, MissingChildrenAreClearedOrRecreated)
{
    giveAttributes();
    processor.getProperties().setProperty ("other", 5, nullptr);
    // The probe registers before the restore, so it is among the objects the restore visits.
    ProbeSerializable probe { processor };

    // A State root with no children at all.
    restore (processor, blobOf ("<State/>"));

    // Missing attributes are cleared, not kept.
    EXPECT_EQ (processor.getAttributes().getNumProperties(), 0);
    // The extra "other" property goes away and only the dirty mark remains.
    EXPECT_EQ (processor.getProperties().getNumProperties(), 1);
    EXPECT_EQ (processor.getProperties()[ql::StateIds::dirty], juce::var (false));
    // The probe still receives a child of its own type, empty, rather than being skipped.
    EXPECT_TRUE (probe.received.hasType ("Zeta"));
    EXPECT_EQ (probe.received.getNumProperties(), 0);

    const auto saved = juce::parseXML (xmlTextOf (stateOf (processor)));
    const auto* serialized = saved->getChildByName ("Serialized");
    ASSERT_NE (serialized, nullptr);
    // The next save writes the processor's own element and the probe's element again.
    EXPECT_NE (serialized->getChildByName ("AudioProcessor"), nullptr);
    EXPECT_EQ (serialized->getChildByName ("Zeta")->getIntAttribute ("written"), 1);
}

// Parameters missing from a stored state keep their value and their place in later saves;
// unknown elements stay too.
TEST_F (PluginState, PartialParameterListsKeepEveryParameterInLaterSaves)
{
    // Pan is set before the restore, and the partial list below does not mention it.
    set (ParameterIds::pan, 0.25f);
    set (ParameterIds::density, 30.0f);

    restore (processor,
             blobOf ("<State><Parameters><PARAM id=\"Density\" value=\"99\"/>"
                     "<PARAM id=\"Retired\" value=\"7\"/><PARAM id=\"Pitch\"/></Parameters></State>"));

    EXPECT_EQ (value (ParameterIds::density), 99.0f);
    // Pan, absent from the list, keeps its 0.25.
    EXPECT_EQ (value (ParameterIds::pan), 0.25f);
    // A PARAM without a value attribute leaves Pitch at 0.
    EXPECT_EQ (value (ParameterIds::pitch), 0.0f);

    set (ParameterIds::pan, 0.75f);
    const auto saved = juce::parseXML (xmlTextOf (stateOf (processor)));
    const auto* parameters = saved->getChildByName ("Parameters");
    // Every parameter plus the unknown "Retired" element that the restore brought in.
    ASSERT_EQ (parameters->getNumChildElements(), ParameterIds::numParameters + 1);
    EXPECT_NE (parameters->getChildByAttribute ("id", "Retired"), nullptr);
    EXPECT_EQ (parameters->getChildByAttribute ("id", "Pan")->getDoubleAttribute ("value"), 0.75);

    // A state with no Parameters element at all.
    restore (processor, blobOf ("<State><Properties/></State>"));
    // With no parameter list, Density keeps the 99 from the previous restore.
    EXPECT_EQ (value (ParameterIds::density), 99.0f);
    const auto again = juce::parseXML (xmlTextOf (stateOf (processor)));
    // The unknown element from the previous restore is gone after this one, leaving one element
    // per parameter.
    EXPECT_EQ (again->getChildByName ("Parameters")->getNumChildElements(), ParameterIds::numParameters);
}

// Written before "Freeze" existed: a stored project restores as it was made, unfrozen, whatever
// the instance had; a preset load leaves a parameter the preset lacks as it is, so it leaves
// "Freeze" alone. The state was saved by the plug-in of the twenty parameters; the factory
// presets were written then too.
TEST (OlderFiles, AStateWithoutFreezeRestoresItOffAndAPresetLeavesItAsItIs)
{
    juce::MemoryBlock storedState;
    // Both directories are supplied to the build as macros, and the stored state is read as raw
    // bytes.
    ASSERT_TRUE (juce::File (NIMBRA_STORED_STATES_DIR)
                     .getChildFile ("twenty-parameters.state")
                     .loadFileAsData (storedState));
    const auto preset = juce::File (NIMBRA_PRESET_SOURCE_DIR).getChildFile ("Shimmer/Octave Shimmer.flavor");
    // The preset is plain XML, so its Pitch value is read straight from the file.
    const auto presetPitch = static_cast<float> (juce::parseXML (preset)
                                                     ->getChildByAttribute ("id", ParameterIds::pitch)
                                                     ->getDoubleAttribute ("value"));
    // A nonzero preset pitch makes the check after loading the preset show that the preset was
    // applied.
    ASSERT_NE (presetPitch, 0.0f);

    const auto valueOf = [] (NimbraAudioProcessor& p, const char* id)
    { return p.getValueTreeState().getRawParameterValue (id)->load(); };

    // Each instance starts unfrozen on one pass and frozen on the other.
    for (const auto frozen : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (frozen != 0.0f ? "frozen before" : "not frozen before");
        NimbraAudioProcessor fromState;
        NimbraAudioProcessor fromPreset;
        for (auto* p : { &fromState, &fromPreset })
            nimbra::test::setParameter (p->getValueTreeState(), ParameterIds::freeze, frozen);

        restore (fromState, storedState);
        // Freeze ends up at zero whatever it was before, because the stored state has no Freeze
        // element.
        EXPECT_EQ (valueOf (fromState, ParameterIds::freeze), 0.0f);
        EXPECT_EQ (valueOf (fromState, ParameterIds::density), 48.0f);
        EXPECT_EQ (valueOf (fromState, ParameterIds::pitch), 7.0f);
        EXPECT_FLOAT_EQ (valueOf (fromState, ParameterIds::dryWet), 0.4f);
        EXPECT_EQ (valueOf (fromState, ParameterIds::bpmSnap), 1.0f);
        const auto saved = juce::parseXML (xmlTextOf (stateOf (fromState)));
        // A later save writes Freeze even though the restored state lacked it.
        EXPECT_NE (saved->getChildByName ("Parameters")->getChildByAttribute ("id", ParameterIds::freeze),
                   nullptr);

        ASSERT_TRUE (fromPreset.getPresetLibrary().load (preset));
        // The preset load leaves Freeze exactly as it was before the load.
        EXPECT_EQ (valueOf (fromPreset, ParameterIds::freeze), frozen);
        EXPECT_EQ (valueOf (fromPreset, ParameterIds::pitch), presetPitch);
    }
}

namespace
{
using Slot = ql::ABCompare::Slot;

juce::AudioProcessorValueTreeState::ParameterLayout twentyParameters()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Only entries not marked addedLater become parameters, each with version 0 and the range,
    // step, skew and default from the table.
    for (const auto& entry : ParameterTable::entries)
        if (!entry.addedLater)
            layout.add (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID { entry.id, 0 }, entry.name,
                juce::NormalisableRange<float> { entry.min, entry.max, entry.step, entry.skew },
                entry.defaultValue));
    return layout;
}

// A release from before the editor compared two sets: the twenty parameters and nothing
// registered beside the processor itself, so the stored second set is an element it has never
// heard of.
class OlderRelease : public ql::AudioProcessor
{
public:
    OlderRelease()
        : ql::AudioProcessor (nimbra::productIdentity(), twentyParameters())
    {
    }
    // No editor is offered, so no second compared set exists.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const ql::ProcessContext&) override {}
};
} // namespace

// The current set is saved as the live parameters and the other one beside them; a reopened
// project has both, and "Freeze", played rather than part of a sound, is in neither.
TEST_F (PluginState, BothComparedSetsComeBackWithTheProject)
{
    set (ParameterIds::density, 64.0f);
    set (ParameterIds::freeze, 1.0f);
    // Density 64 and Freeze on now belong to set A, and the edits after the switch go to set B.
    processor.getABCompare().switchSets();
    set (ParameterIds::density, 100.0f);
    set (ParameterIds::pitch, 5.0f);

    NimbraAudioProcessor other;
    restore (other, stateOf (processor));
    const auto valueIn = [&other] (const char* id)
    { return other.getValueTreeState().getRawParameterValue (id)->load(); };
    // The project reopens on set B, the set that was current when it was saved.
    EXPECT_EQ (other.getABCompare().getCurrent(), Slot::b);
    EXPECT_EQ (valueIn (ParameterIds::density), 100.0f);
    EXPECT_EQ (valueIn (ParameterIds::pitch), 5.0f);

    other.getABCompare().switchSets();
    EXPECT_EQ (other.getABCompare().getCurrent(), Slot::a);
    EXPECT_EQ (valueIn (ParameterIds::density), 64.0f);
    // Pitch was changed only in B, so A still has 0.
    EXPECT_EQ (valueIn (ParameterIds::pitch), 0.0f);
    // Freeze stays at 1 across the switch because neither set carries it.
    EXPECT_EQ (valueIn (ParameterIds::freeze), 1.0f);
}

TEST_F (PluginState, AnOlderReleasePassesOverTheSecondSet)
{
    set (ParameterIds::density, 64.0f);
    processor.getABCompare().switchSets();
    set (ParameterIds::density, 100.0f);
    set (ParameterIds::loPassFreq, 900.0f);

    OlderRelease older;
    // The older class restores the live parameters and passes over the ABCompare element it has no
    // handler for.
    restore (older, stateOf (processor));
    for (const auto& entry : ParameterTable::entries)
    {
        if (!entry.addedLater)
        {
            // The live values are set B's: Density 100 and the low-pass at 900 Hz.
            EXPECT_EQ (older.getValueTreeState().getRawParameterValue (entry.id)->load(), value (entry.id))
                << entry.id;
        }
    }
}

// Whatever a project file holds in the second set's place, the live parameters restore; a part
// that is not a complete, valid set is ignored, leaving them as set A and a copy as B.
TEST_F (PluginState, ASecondSetThatIsNotValidIsIgnoredAndTheLiveSetKept)
{
    set (ParameterIds::density, 90.0f);
    processor.getABCompare().switchSets();
    set (ParameterIds::density, 40.0f);
    // After the switch, set A holds Density 90 and the live set B holds 40.
    const auto saved = juce::parseXML (xmlTextOf (stateOf (processor)));

    // Finds a PARAM element by ID inside the ABCompare element's Parameters child.
    const auto param = [] (juce::XmlElement& ab, const char* id)
    { return ab.getChildByName ("Parameters")->getChildByAttribute ("id", id); };
    const auto withValue = [param] (const char* text)
    {
        // Returns an edit that puts the given text into Pitch's value attribute.
        return [param, text] (juce::XmlElement& ab)
        { param (ab, ParameterIds::pitch)->setAttribute ("value", text); };
    };
    struct Case
    {
        const char* description;
        std::function<void (juce::XmlElement&)> change;
        bool valid;
    };
    const Case cases[] = {
        { "as saved", [] (juce::XmlElement&) {}, true },
        { "an unknown parameter besides, passed over",
          [] (juce::XmlElement& ab)
          {
              auto* retired = ab.getChildByName ("Parameters")->createNewChildElement ("PARAM");
              retired->setAttribute ("id", "Retired");
              retired->setAttribute ("value", 7);
          },
          true },
        { "a slot that is neither A nor B", [] (juce::XmlElement& ab) { ab.setAttribute ("current", "C"); },
          false },
        { "no slot", [] (juce::XmlElement& ab) { ab.removeAttribute ("current"); }, false },
        { "no set", [] (juce::XmlElement& ab) { ab.deleteAllChildElements(); }, false },
        { "cut short",
          [param] (juce::XmlElement& ab)
          { ab.getChildByName ("Parameters")->removeChildElement (param (ab, ParameterIds::pitch), true); },
          false },
        { "a value that is not a number", withValue ("twelve"), false },
        { "a number with words after it", withValue ("3 semitones"), false },
        { "not a number", withValue ("nan"), false },
        { "infinite", withValue ("inf"), false },
        { "beyond a float", withValue ("1e39"), false },
        { "empty", withValue (""), false },
        { "a parameter twice",
          [param] (juce::XmlElement& ab)
          {
              ab.getChildByName ("Parameters")
                  ->addChildElement (new juce::XmlElement (*param (ab, ParameterIds::pan)));
          },
          false },
        { "a parameter without an id",
          [param] (juce::XmlElement& ab) { param (ab, ParameterIds::pan)->removeAttribute ("id"); }, false },
        { "a parameter spelled in other letters",
          [param] (juce::XmlElement& ab) { param (ab, ParameterIds::pan)->setTagName ("Param"); }, false },
        { "something else in the set",
          [] (juce::XmlElement& ab) { ab.getChildByName ("Parameters")->createNewChildElement ("Script"); },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // Each case edits a fresh copy of the same saved XML.
        juce::XmlElement state (*saved);
        // Only the ABCompare element under Serialized is changed.
        c.change (*state.getChildByName ("Serialized")->getChildByName ("ABCompare"));
        NimbraAudioProcessor other;
        // The edited tree is written as a single line and wrapped in a new blob.
        restore (other, blobOf (state.toString (juce::XmlElement::TextFormat().singleLine())));
        const auto density = [&other]
        { return other.getValueTreeState().getRawParameterValue (ParameterIds::density)->load(); };

        // The live Density is 40 in every case, valid or not.
        EXPECT_EQ (density(), 40.0f);
        // A valid second set brings back B as current; an invalid one leaves A current.
        EXPECT_EQ (other.getABCompare().getCurrent(), c.valid ? Slot::b : Slot::a);
        other.getABCompare().switchSets();
        // After an invalid set, B is a copy of the live parameters, so switching still gives 40
        // instead of 90.
        EXPECT_EQ (density(), c.valid ? 90.0f : 40.0f);
    }
}
