/*
 * Checks the parameters NimbraAudioProcessor shows a host against a hand-written table of ids,
 * names, types, ranges, skews and defaults, in host order. The fixture builds one processor per
 * test and looks parameters up by id through its value tree state, and typeOf sorts each parameter
 * by its JUCE class. Other tests pin the ends of the delay-BPM and feedback ranges. The stepped
 * whole-number parameters are compared with plain juce::AudioParameterInt objects built from the
 * same table rows, both for normalised host moves and for values restored from state blobs and
 * presets.
 */
#include "parameters/NoteDivisions.h"
#include "parameters/ParameterIds.h"
#include "plugin/NimbraAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The three JUCE parameter classes a parameter can have; typeOf maps each parameter to one of
// them.
enum class Type
{
    floating,
    integer,
    boolean
};

// One row per host parameter. min, max, interval and skew are compared exactly with the
// parameter's NormalisableRange, and defaultValue is in plain units. Boolean rows use the range 0
// to 1 with interval 1.
struct Expected
{
    const char* id;
    const char* name;
    Type type;
    float min;
    float max;
    float interval;
    float skew;
    float defaultValue;
};

// What a host must see, written out independently of the code that builds it.
const Expected expectedParameters[] = {
    { "Dry-Wet", "Dry-Wet", Type::floating, 0.0f, 1.0f, 0.001f, 1.0f, 1.0f },
    { "Density", "Density", Type::integer, 1.0f, 128.0f, 1.0f, 1.0f, 12.0f },
    { "Length", "Length", Type::floating, 0.1f, 2.0f, 0.0f, 1.0f, 1.0f },
    { "Pitch", "Pitch", Type::floating, -12.0f, 12.0f, 0.0001f, 1.0f, 0.0f },
    { "Delay", "Delay Seconds", Type::floating, 0.005f, 4.0f, 0.0001f, 1.0f, 0.2f },
    { "DelayBPM", "Delay BPM", Type::integer, 0.0f, 7.0f, 1.0f, 1.0f, 2.0f },
    { "Delay-Warp", "Delay-Warp", Type::floating, 0.0f, 1.0f, 0.001f, 1.0f, 1.0f },
    { "Stereo-Spread", "Stereo-Spread", Type::floating, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f },
    { "Pitch-Spread", "Pitch-Spread", Type::floating, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f },
    { "Hi-Pass Freq", "Lo-Cut Freq", Type::floating, 10.0f, 22000.0f, 0.001f, 0.2f, 10.0f },
    { "Lo-Pass Freq", "Hi-Cut Freq", Type::floating, 10.0f, 22000.0f, 0.001f, 0.2f, 22000.0f },
    { "Feedback 1", "Feedback 1", Type::floating, 0.0f, 0.99f, 0.001f, 1.0f, 0.0f },
    { "Feedback 2", "Feedback 2", Type::floating, 0.0f, 0.99f, 0.001f, 1.0f, 0.0f },
    { "Pre-Width", "Pre-Width", Type::floating, 0.0f, 2.0f, 0.0f, 1.0f, 1.0f },
    { "Pan", "Pan", Type::floating, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f },
    { "Direction", "Direction", Type::floating, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f },
    { "Input Gain", "Input Gain", Type::floating, -48.0f, 12.0f, 0.0f, 1.0f, 0.0f },
    { "Output Gain", "Output Gain", Type::floating, -48.0f, 12.0f, 0.0f, 1.0f, 0.0f },
    { "BPM-Snap", "BPM Snap", Type::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    { "Pitch-Snap", "Pitch Snap", Type::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    // Added after the first twenty, so that their places and host numbers stay as they were.
    { "Freeze", "Freeze", Type::boolean, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
};

// Int and Bool are tested first. Anything else must be an AudioParameterFloat, or the EXPECT
// fails. It still returns floating, so the caller's type check goes on and reports the mismatch.
Type typeOf (const juce::AudioProcessorParameter& parameter)
{
    if (dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr)
        return Type::integer;
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return Type::boolean;
    EXPECT_NE (dynamic_cast<const juce::AudioParameterFloat*> (&parameter), nullptr);
    return Type::floating;
}

class ParameterTable : public testing::Test
{
protected:
    // Looks a parameter up by its id and adds the id to the failure message when it is not found.
    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* found = processor.getValueTreeState().getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    NimbraAudioProcessor processor;
};
} // namespace

TEST_F (ParameterTable, HostSeesEveryParameterInOrderWithItsRangeAndDefault)
{
    const auto& parameters = processor.getParameters();
    // ASSERT ends the test when the counts differ, so the indexed loop below never reads past the
    // table.
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (expectedParameters)));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);
        // A parameter that is not a RangedAudioParameter casts to null, and the ASSERT ends the
        // test before any dereference.
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), expected.id);
        EXPECT_EQ (ranged->getVersionHint(), 0);
        // 100 is the maximum length. It is longer than any name in the table ("Delay Seconds" has
        // 13 characters), so no name is cut short.
        EXPECT_EQ (ranged->getName (100), expected.name);
        EXPECT_EQ (typeOf (*ranged), expected.type);
        // Whole numbers and switches are stepped for every host; the rest are continuous.
        EXPECT_EQ (ranged->isDiscrete(), expected.type != Type::floating);
        if (ranged->isDiscrete())
        {
            // Discrete parameters have one step per whole number, ends included. Density 1..128
            // gives 128 steps, DelayBPM 0..7 gives 8, and each boolean gives 2.
            EXPECT_EQ (ranged->getNumSteps(), juce::roundToInt (expected.max - expected.min) + 1);
        }

        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, expected.min);
        EXPECT_EQ (range.end, expected.max);
        EXPECT_EQ (range.interval, expected.interval);
        EXPECT_EQ (range.skew, expected.skew);
        EXPECT_FALSE (range.symmetricSkew);
        // Defaults pass through the range's snapping, which may move them by a rounding step.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), expected.defaultValue);
        // The current value must also equal the default, so building the processor leaves every
        // parameter at its default.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getValue()), expected.defaultValue);

        EXPECT_TRUE (ranged->getLabel().isEmpty());
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_FALSE (ranged->isOrientationInverted());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

// These settings keys are stored outside the parameter tree, so a lookup by each of them must find
// nothing.
TEST_F (ParameterTable, SettingsKeysAreNeverParameters)
{
    for (const auto* key : { ParameterIds::theme, ParameterIds::scale, ParameterIds::multiThreading })
        EXPECT_EQ (processor.getValueTreeState().getParameter (key), nullptr) << key;
}

TEST_F (ParameterTable, ExtremesLandOnTheDocumentedValues)
{
    // Normalised 1.0 moves DelayBPM to its top index, 7. The two table checks below tie that
    // index, and index 2, to the NoteDivisions entries they select.
    parameter (ParameterIds::delayBpm).setValueNotifyingHost (1.0f);
    const auto index = juce::roundToInt (
        processor.getValueTreeState().getRawParameterValue (ParameterIds::delayBpm)->load());
    EXPECT_EQ (index, 7);
    EXPECT_EQ (NoteDivisions::table[static_cast<size_t> (index)].beats, 4.0);
    EXPECT_STREQ (NoteDivisions::table[2].text, "1/6");

    for (const auto* id : { ParameterIds::feedback1, ParameterIds::feedback2 })
    {
        parameter (id).setValueNotifyingHost (1.0f);
        // Feedback at full travel must stop exactly at 0.99, the range end, never at 1.
        EXPECT_EQ (processor.getValueTreeState().getRawParameterValue (id)->load(), 0.99f) << id;
    }

    // The 0.2 skew gives the low frequencies most of the travel.
    for (const auto* id : { ParameterIds::hiPassFreq, ParameterIds::loPassFreq })
    {
        // With skew 0.2 over 10..22000, the middle works out to 10 + 21990 * 0.5^(1/0.2) = 10 +
        // 21990/32 ≈ 697.2, which lies inside the bounds checked below.
        const auto middle = parameter (id).convertFrom0to1 (0.5f);
        EXPECT_GT (middle, 10.0f);
        EXPECT_LT (middle, 1000.0f) << id;
    }
}

namespace
{
// The plain juce::AudioParameterInt a whole-number parameter was before it became stepped.
std::unique_ptr<juce::RangedAudioParameter> integerParameterAsBefore (const char* parameterId)
{
    // Finds the table row for the id. The function is only called with ids that the table lists.
    const auto& expected =
        *std::find_if (std::begin (expectedParameters), std::end (expectedParameters),
                       [&] (const Expected& e) { return juce::String (e.id) == parameterId; });
    // Builds the reference with version hint 0 and with min, max and default rounded to whole
    // numbers, from the same row the stepped parameter is checked against.
    return std::make_unique<juce::AudioParameterInt> (
        juce::ParameterID { expected.id, 0 }, expected.name, juce::roundToInt (expected.min),
        juce::roundToInt (expected.max), juce::roundToInt (expected.defaultValue));
}

// Builds a binary state holding a Parameters node with PARAM entries for the two ids, plus empty
// Properties, Serialized and Attributes children. copyXmlToBinary adds JUCE's binary header. The
// value texts are inserted as written, so hand-edited texts such as "63.6" or "-3" reach
// setStateInformation unchanged.
juce::MemoryBlock stateBlobWith (const juce::String& density, const juce::String& delayBpm)
{
    const auto xml =
        juce::parseXML ("<State><Parameters><PARAM id=\"Density\" value=\"" + density +
                        "\"/><PARAM id=\"DelayBPM\" value=\"" + delayBpm +
                        "\"/></Parameters><Properties/><Serialized><AudioProcessor/></Serialized>"
                        "<Attributes/></State>");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    return blob;
}

// The same two PARAM entries as a bare Parameters tree, fed straight to replaceState in the way a
// preset is.
juce::ValueTree presetWith (const juce::String& density, const juce::String& delayBpm)
{
    return juce::ValueTree::fromXml ("<Parameters><PARAM id=\"Density\" value=\"" + density +
                                     "\"/><PARAM id=\"DelayBPM\" value=\"" + delayBpm + "\"/></Parameters>");
}
} // namespace

// Hosts move "Density" and "DelayBPM" by normalised values (automation, generic knobs); each
// lands on the whole number it landed on when they were plain integer parameters, and each whole
// number has the normalised value it had then. Outside an LV2 host the texts are unchanged too.
TEST_F (ParameterTable, SteppedWholeNumbersMoveAsTheyDidBefore)
{
    // 1001 evenly spaced positions, 0.001 apart. Density's 127-wide range gets about eight
    // positions per whole number, so every rounding boundary between neighbouring values is
    // crossed.
    constexpr int positions = 1000;
    for (const auto* id : { ParameterIds::density, ParameterIds::delayBpm })
    {
        SCOPED_TRACE (id);
        const auto before = integerParameterAsBefore (id);
        auto& stepped = parameter (id);
        for (int i = 0; i <= positions; ++i)
        {
            const auto normalised = static_cast<float> (i) / positions;
            before->setValueNotifyingHost (normalised);
            stepped.setValueNotifyingHost (normalised);
            // The raw stored value must equal the integer the reference holds. ASSERT stops at the
            // first mismatching position instead of reporting hundreds.
            ASSERT_EQ (processor.getValueTreeState().getRawParameterValue (id)->load(),
                       before->convertFrom0to1 (before->getValue()))
                << normalised;
            // After snapping, the normalised value must also match, so hosts read back the same
            // automation value.
            ASSERT_EQ (stepped.getValue(), before->getValue()) << normalised;
            // The texts shown for the same normalised value must match.
            ASSERT_EQ (stepped.getText (normalised, 100), before->getText (normalised, 100)) << normalised;
        }
    }
}

// Projects saved and presets written before the two whole numbers became stepped restore the
// same values: both stores hold the plain number, which the parameter takes as it always did,
// hand-edited values between steps and beyond the ends included.
TEST (SteppedWholeNumbers, OldStatesAndPresetsRestoreTheSameValues)
{
    // Each case holds the two value texts as stored, and the numbers the restored parameters must
    // hold.
    struct Case
    {
        const char* density;
        const char* delayBpm;
        float expectedDensity;
        float expectedDelayBpm;
    };
    const Case cases[] = {
        { "12.0", "2.0", 12.0f, 2.0f },   // the defaults
        { "1.0", "0.0", 1.0f, 0.0f },     // the lower ends
        { "128.0", "7.0", 128.0f, 7.0f }, // the upper ends
        { "64", "5", 64.0f, 5.0f },       // written without a decimal point
        { "63.6", "3.4", 64.0f, 3.0f },   // between steps: the nearest one
        { "500", "-3", 128.0f, 0.0f },    // beyond the ends: the end
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.density) + ", " + c.delayBpm);
        // Each case uses a fresh processor for the state path and another for the preset path, so
        // neither path's result depends on the other.
        NimbraAudioProcessor fromState;
        const auto blob = stateBlobWith (c.density, c.delayBpm);
        fromState.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        NimbraAudioProcessor fromPreset;
        fromPreset.getValueTreeState().replaceState (presetWith (c.density, c.delayBpm));

        for (auto* restored : { &fromState, &fromPreset })
            for (const auto& [id, text, expected] :
                 { std::tuple { ParameterIds::density, c.density, c.expectedDensity },
                   std::tuple { ParameterIds::delayBpm, c.delayBpm, c.expectedDelayBpm } })
            {
                const auto before = integerParameterAsBefore (id);
                // The reference is set from the same text. convertTo0to1 clamps and the int
                // parameter rounds, so "500" lands on 128, "-3" on 0, and "63.6" on 64.
                before->setValueNotifyingHost (before->convertTo0to1 (juce::String (text).getFloatValue()));
                EXPECT_EQ (restored->getValueTreeState().getRawParameterValue (id)->load(), expected) << id;
                EXPECT_EQ (before->convertFrom0to1 (before->getValue()), expected) << id;
                // The normalised values must match as well as the plain ones.
                EXPECT_EQ (restored->getValueTreeState().getParameter (id)->getValue(), before->getValue())
                    << id;
            }
    }
}
