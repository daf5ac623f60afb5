/*
 * Builds the parameter layout TestProcessor owns: three float parameters, one whole-step integer
 * and two switches, each with a version-1 ID. The constructor gives this layout to the value tree
 * state with no undo manager. Tests then read and set parameters directly through that state.
 */
#include "tests/ql/support/TestProcessor.h"

namespace ql::test
{
namespace
{
    // A skew below 1 gives the low end of the cutoff range more of the normalised travel. The
    // skewed knob test depends on this: 10010 Hz normalises to 0.5 to the power 0.2.
    constexpr float cutoffSkew = 0.2f;

    juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        using Float = juce::AudioParameterFloat;
        return { std::make_unique<Float> (juce::ParameterID { TestProcessor::mix, 1 }, "Mix",
                                          juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f),
                 std::make_unique<Float> (juce::ParameterID { TestProcessor::cutoff, 1 }, "Cutoff",
                                          juce::NormalisableRange<float> (20.0f, 20000.0f, 0.0f, cutoffSkew),
                                          1000.0f),
                 std::make_unique<Float> (juce::ParameterID { TestProcessor::pitch, 1 }, "Pitch",
                                          juce::NormalisableRange<float> (-12.0f, 12.0f), 0.0f),
                 std::make_unique<juce::AudioParameterInt> (juce::ParameterID { TestProcessor::division, 1 },
                                                            "Division", 0, 7, 3),
                 std::make_unique<juce::AudioParameterBool> (juce::ParameterID { TestProcessor::snap, 1 },
                                                             "Snap", true),
                 std::make_unique<juce::AudioParameterBool> (juce::ParameterID { TestProcessor::loop, 1 },
                                                             "Loop", false) };
    }
} // namespace

// The undo manager is null and the state tree's type is "Parameters".
TestProcessor::TestProcessor()
    : parameters (*this, nullptr, "Parameters", createLayout())
{
}
} // namespace ql::test
