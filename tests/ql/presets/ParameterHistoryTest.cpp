/*
 * Checks ql::ParameterHistory, the undo and redo of parameter changes, on the test processor from
 * PresetFixture. Helpers drive parameters either as a knob gesture, framed by begin and end calls,
 * or as host automation without gestures. The tests cover which changes make a step, grouping with
 * record, preset loads seen through the library's listener, and the bound on how many steps are
 * kept.
 */
#include "ql/presets/ParameterHistory.h"
#include "tests/ql/support/PresetFixture.h"
#include "tests/support/ParameterHelpers.h"

#include <gtest/gtest.h>

namespace
{
using ql::ParameterHistory;
using ql::test::TestProcessor;

class ParameterHistoryTest : public testing::Test, protected ql::test::PresetFixture
{
protected:
    // Dereferences the lookup, so the id must name a parameter of the test processor.
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }

    // A knob dragged from press to release through several values, as its attachment reports it.
    void drag (const char* id, std::initializer_list<float> through)
    {
        // Begin and end framing is what marks the values in between as one gesture.
        auto& dragged = parameter (id);
        dragged.beginChangeGesture();
        for (const auto value : through)
            dragged.setValueNotifyingHost (dragged.convertTo0to1 (value));
        dragged.endChangeGesture();
    }

    // A host's automation: values without gestures.
    void automate (const char* id, float value)
    {
        // Sets the value without a gesture, the way a host's automation arrives.
        nimbra::test::setParameter (processor.parameters, id, value);
    }

    float mix() const { return processor.valueOf (TestProcessor::mix); }

    // Built after the fixture base, so the processor it watches already exists.
    ParameterHistory history { processor };
};
} // namespace

TEST_F (ParameterHistoryTest, AGestureIsOneStepAndAutomationIsNone)
{
    drag (TestProcessor::mix, { 0.6f, 0.7f, 0.8f });
    automate (TestProcessor::pitch, 5.0f);
    drag (TestProcessor::snap, { 0.0f });
    automate (TestProcessor::mix, 0.9f);

    ASSERT_TRUE (history.canUndo());
    history.undo();
    // The latest step is the snap drag, so undoing it restores snap's earlier 1.0.
    EXPECT_EQ (processor.valueOf (TestProcessor::snap), 1.0f);
    history.undo();
    // Undoing the mix gesture restores 0.5, the value before the drag, even though automation
    // later set 0.9.
    EXPECT_FLOAT_EQ (mix(), 0.5f);
    EXPECT_FALSE (history.canUndo());
    // Automation made no step, so undoing everything leaves pitch at its automated 5.
    EXPECT_EQ (processor.valueOf (TestProcessor::pitch), 5.0f);

    history.redo();
    EXPECT_FLOAT_EQ (mix(), 0.8f);
    history.redo();
    EXPECT_EQ (processor.valueOf (TestProcessor::snap), 0.0f);
    EXPECT_FALSE (history.canRedo());

    // A gesture that ends where it began changes nothing and is no step.
    drag (TestProcessor::cutoff, { 3000.0f, 1000.0f });
    // The cutoff drag left no step, so this undo reverts the snap drag again.
    history.undo();
    EXPECT_EQ (processor.valueOf (TestProcessor::snap), 1.0f);
}

TEST_F (ParameterHistoryTest, AChangeMadeAsAWholeIsOneStepAndANewStepEndsTheRedos)
{
    // Both automated changes inside the call become a single step, undone together below.
    history.record (
        [this]
        {
            automate (TestProcessor::mix, 0.1f);
            automate (TestProcessor::division, 6.0f);
        });
    history.undo();
    EXPECT_FLOAT_EQ (mix(), 0.5f);
    EXPECT_EQ (processor.valueOf (TestProcessor::division), 3.0f);
    EXPECT_TRUE (history.canRedo());

    // A new gesture drops the step waiting to be redone.
    drag (TestProcessor::pitch, { -3.0f });
    EXPECT_FALSE (history.canRedo());
    // Only the pitch drag is left to undo; the recorded step was undone earlier and the new
    // gesture discarded its redo.
    history.undo();
    EXPECT_FALSE (history.canUndo());
}

TEST_F (ParameterHistoryTest, APresetLoadIsOneStepWhileTheHistoryListens)
{
    // Writes a preset whose mix value is 0.05 into the user preset folder.
    const auto preset = writePreset (library.getPresetFolder (true).getChildFile ("Dry.flavor"), "0.05");
    // The history learns of loads only through this listener.
    library.addListener (&history);
    ASSERT_TRUE (library.load (preset));
    EXPECT_FLOAT_EQ (mix(), 0.05f);
    history.undo();
    EXPECT_FLOAT_EQ (mix(), 0.5f);
    history.redo();
    EXPECT_FLOAT_EQ (mix(), 0.05f);
    // Unregisters before the fixture tears down so the library holds no stale listener.
    library.removeListener (&history);
}

TEST_F (ParameterHistoryTest, KeepsTheLatestStepsUpToItsBound)
{
    constexpr int bound = 5;
    // A history that keeps at most five steps; ten pitch drags set it to 1 through 10.
    ParameterHistory shortHistory { processor, bound };
    for (int i = 1; i <= 2 * bound; ++i)
        drag (TestProcessor::pitch, { static_cast<float> (i) });

    int undone = 0;
    while (shortHistory.canUndo())
    {
        shortHistory.undo();
        ++undone;
    }
    // Only the latest five drags remain, so undoing them all brings pitch back to 5, its value
    // before the sixth drag.
    EXPECT_EQ (undone, bound);
    EXPECT_EQ (processor.valueOf (TestProcessor::pitch), static_cast<float> (bound));

    // Clearing drops both undo and redo steps.
    shortHistory.clear();
    EXPECT_FALSE (shortHistory.canUndo());
    EXPECT_FALSE (shortHistory.canRedo());
}
