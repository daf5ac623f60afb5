#include "plugin/NimbraAudioProcessor.h"
#include "plugin/NoteDivisions.h"
#include "plugin/ParameterIds.h"

#include <gtest/gtest.h>

namespace
{
enum class Type
{
    floating,
    integer,
    boolean
};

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
};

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
    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* found = processor.getValueTreeState().getParameter (id);
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    NimbraAudioProcessor processor;
};
} // namespace

TEST_F (ParameterTable, HostSeesTwentyParametersInOrderWithTheirRangesAndDefaults)
{
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (expectedParameters)));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterID(), expected.id);
        EXPECT_EQ (ranged->getVersionHint(), 0);
        EXPECT_EQ (ranged->getName (100), expected.name);
        EXPECT_EQ (typeOf (*ranged), expected.type);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, expected.min);
        EXPECT_EQ (range.end, expected.max);
        EXPECT_EQ (range.interval, expected.interval);
        EXPECT_EQ (range.skew, expected.skew);
        EXPECT_FALSE (range.symmetricSkew);
        // Defaults pass through the range's snapping, which may move them by a rounding step.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), expected.defaultValue);
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getValue()), expected.defaultValue);

        EXPECT_TRUE (ranged->getLabel().isEmpty());
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_FALSE (ranged->isOrientationInverted());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

TEST_F (ParameterTable, SettingsKeysAreNeverParameters)
{
    for (const auto* key : { ParameterIds::theme, ParameterIds::scale, ParameterIds::multiThreading })
        EXPECT_EQ (processor.getValueTreeState().getParameter (key), nullptr) << key;
}

TEST_F (ParameterTable, ExtremesLandOnTheDocumentedValues)
{
    parameter (ParameterIds::delayBpm).setValueNotifyingHost (1.0f);
    const auto index = juce::roundToInt (
        processor.getValueTreeState().getRawParameterValue (ParameterIds::delayBpm)->load());
    EXPECT_EQ (index, 7);
    EXPECT_EQ (NoteDivisions::table[static_cast<size_t> (index)].beats, 4.0);
    EXPECT_STREQ (NoteDivisions::table[2].text, "1/6");

    for (const auto* id : { ParameterIds::feedback1, ParameterIds::feedback2 })
    {
        parameter (id).setValueNotifyingHost (1.0f);
        EXPECT_EQ (processor.getValueTreeState().getRawParameterValue (id)->load(), 0.99f) << id;
    }

    // The 0.2 skew gives the low frequencies most of the travel.
    for (const auto* id : { ParameterIds::hiPassFreq, ParameterIds::loPassFreq })
    {
        const auto middle = parameter (id).convertFrom0to1 (0.5f);
        EXPECT_GT (middle, 10.0f);
        EXPECT_LT (middle, 1000.0f) << id;
    }
}
