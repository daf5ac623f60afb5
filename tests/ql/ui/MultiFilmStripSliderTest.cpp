/*
 * Tests MultiFilmStripSlider, a knob bound to a TestProcessor parameter. It shows one film-strip
 * frame per picture layer, plus a value badge and a right-click entry field. The KnobTest fixture
 * puts a parent component on the desktop so the entry field can take keyboard focus. makeKnob adds
 * each knob to that parent at scale 1, by default with a 120-frame knob strip and a 10-frame
 * window strip. frameShown and tagShown read back which frame and which strip each layer shows.
 * Changes that pass through the parameter are checked after runMessageLoopFor lets queued
 * callbacks run.
 */
#include "ql/ui/MultiFilmStripSlider.h"
#include "tests/ql/support/TestProcessor.h"
#include "tests/ql/ui/TestPictures.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/ParameterHelpers.h"

#include <gtest/gtest.h>
#include <thread>

namespace ql::ui::test
{
using nimbra::test::runMessageLoopFor;
using ql::test::TestProcessor;
namespace
{
    // The frame shown is found by scaling the value by the strip's frame count, so these counts
    // fix the expected frames.
    constexpr int knobFrames = 120;
    constexpr int windowFrames = 10;
    constexpr juce::uint8 knobTag = 1;
    constexpr juce::uint8 windowTag = 2;
    constexpr juce::uint8 otherThemeTag = 3;
    constexpr int settleMs = 50;

    // Design rectangles at scale 1. The knob is only 8 by 6, so (2, 50) is below it.
    const juce::Rectangle<int> knobBounds { 100, 200, 8, 6 };
    const juce::Rectangle<int> windowBounds { 300, 400, 4, 2 };

    // Eight labels, one for each Division step from 0 to 7.
    const juce::StringArray divisions { "1/16", "1/8", "1/6", "1/4", "1/3", "3/8", "1/2", "1/1" };

    // Builds a mouse event by hand so tests can call the knob's handlers directly. The component
    // is both the event and originating component, the time is used for both the event and
    // mouse-down time, and there is one click with the given drag flag.
    juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys modifiers = {}, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 position,
                 modifiers,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &component,
                 &component,
                 now,
                 position,
                 now,
                 1,
                 dragged };
    }

    const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

    // A knob with a 120-frame knob strip and a 10-frame window strip, placed in a visible
    // parent at scale 1, as the editor's filter knobs are.
    class KnobTest : public testing::Test
    {
    protected:
        std::unique_ptr<MultiFilmStripSlider>
        makeKnob (const char* parameterId, const juce::Array<FilmStrip>& strips = defaultStrips())
        {
            auto knob = std::make_unique<MultiFilmStripSlider> (processor.parameters, parameterId, strips);
            // Puts the knob and its picture layers into the parent, and setScale lays them out
            // there.
            knob->addToParent (parent);
            knob->setScale (1.0f);
            return knob;
        }

        static juce::Array<FilmStrip> defaultStrips()
        {
            // Built once and shared, like the pictures in the button tests.
            static const juce::Array<FilmStrip> strips { makeFilmStrip (knobBounds, knobFrames, knobTag),
                                                         makeFilmStrip (windowBounds, windowFrames,
                                                                        windowTag) };
            return strips;
        }

        static int frameOf (const MultiFilmStripSlider& knob, int layer)
        {
            return frameShown (knob.getLayer (layer).getImage());
        }

        // One test runs several cases on the same processor, so each case first puts its parameter
        // back to the default.
        void resetToDefault (const char* parameterId)
        {
            auto* parameter = processor.parameters.getParameter (parameterId);
            // Both getDefaultValue and setValueNotifyingHost work on normalised values.
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
        }

        void SetUp() override
        {
            // On screen, as in a host's window: the entry field takes the keyboard focus.
            parent.setBounds (0, 0, 1000, 1000);
            // A real desktop window is what lets the entry field's editor report keyboard focus
            // later.
            parent.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            parent.setVisible (true);
            runMessageLoopFor (settleMs);
        }

        TestProcessor processor;
        juce::Component parent;
    };

    struct FrameCase
    {
        float value;
        int knobFrame;
        int windowFrame;
    };

    TEST_F (KnobTest, FramesRunFromTheMaximumAtFrameZeroToTheLastAddressableFrameAtTheMinimum)
    {
        const auto knob = makeKnob (TestProcessor::mix);

        // Frames run in reverse: frame = (int) (frames * (1 - value)), capped at the last frame.
        // Value 0.25 gives (int) (120 * 0.75) = 90 and (int) (10 * 0.75) = 7. Value 0 would give
        // 120, which is capped to 119.
        for (const auto& c : { FrameCase { 1.0f, 0, 0 }, FrameCase { 0.0f, 119, 9 },
                               FrameCase { 0.5f, 60, 5 }, FrameCase { 0.25f, 90, 7 } })
        {
            nimbra::test::setParameter (processor.parameters, TestProcessor::mix, c.value);
            // This is checked without running the message loop, so the frame has to be up to date
            // as soon as the parameter is set.
            EXPECT_EQ (frameOf (*knob, 0), c.knobFrame) << "value " << c.value;
            EXPECT_EQ (frameOf (*knob, 1), c.windowFrame) << "value " << c.value;
            EXPECT_EQ (tagShown (knob->getLayer (0).getImage()), knobTag);
            EXPECT_EQ (tagShown (knob->getLayer (1).getImage()), windowTag);
        }
    }

    TEST_F (KnobTest, ASkewedParameterShowsTheFrameOfItsNormalisedPositionAndKeepsItAcrossNewStrips)
    {
        const auto knob = makeKnob (TestProcessor::cutoff);

        // Halfway between 20 Hz and 20 kHz normalises to 0.5^0.2 = 0.8706 with skew 0.2:
        // frame (int) (120 * 0.1294) = 15, where the arithmetic middle would show frame 60.
        nimbra::test::setParameter (processor.parameters, TestProcessor::cutoff, 10010.0f);
        EXPECT_EQ (frameOf (*knob, 0), 15);

        // New strips are shown at the frame already in use; the position is not reset.
        knob->setFilmStrips ({ makeFilmStrip (knobBounds, knobFrames, otherThemeTag),
                               makeFilmStrip (windowBounds, windowFrames, otherThemeTag) });
        EXPECT_EQ (frameOf (*knob, 0), 15);
        EXPECT_EQ (tagShown (knob->getLayer (0).getImage()), otherThemeTag);
        EXPECT_EQ (tagShown (knob->getLayer (1).getImage()), otherThemeTag);
    }

    TEST_F (KnobTest, MissingOrUndecodablePicturesLeaveTheirLayerBlankWhileTheKnobWorks)
    {
        const auto knob =
            makeKnob (TestProcessor::mix, { makeFilmStrip (knobBounds, knobFrames, knobTag),
                                            makeUndecodableStrip (windowBounds, windowFrames) });
        // The window strip cannot be decoded, so layer 1 holds no valid image, while layer 0 draws
        // normally.
        EXPECT_FALSE (knob->getLayer (1).getImage().isValid());

        // Fewer strips than layers: the layer count stays, the extra layer goes blank.
        knob->setFilmStrips ({ makeFilmStrip (knobBounds, knobFrames, otherThemeTag) });
        ASSERT_EQ (knob->getNumLayers(), 2);
        EXPECT_EQ (tagShown (knob->getLayer (0).getImage()), otherThemeTag);
        EXPECT_FALSE (knob->getLayer (1).getImage().isValid());

        // A synchronous setValue updates both the frame and the parameter before the checks.
        knob->setValue (1.0, juce::sendNotificationSync);
        EXPECT_EQ (frameOf (*knob, 0), 0);
        EXPECT_FLOAT_EQ (processor.valueOf (TestProcessor::mix), 1.0f);
    }

    TEST_F (KnobTest, AnUnknownParameterGivesAnUnboundKnobOverZeroToOne)
    {
        // The ID matches no parameter in TestProcessor.
        const auto knob = makeKnob ("No Such Parameter");

        EXPECT_DOUBLE_EQ (knob->getMinimum(), 0.0);
        EXPECT_DOUBLE_EQ (knob->getMaximum(), 1.0);

        // A value above the 0 to 1 range is clamped to 1, which shows frame 0.
        knob->setValue (5.0, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (knob->getValue(), 1.0);
        EXPECT_EQ (frameOf (*knob, 0), 0);
        knob->setValue (0.5, juce::sendNotificationSync);
        // 0.5 shows frame (int) (120 * 0.5) = 60.
        EXPECT_EQ (frameOf (*knob, 0), 60);
    }

    TEST_F (KnobTest, HostAutomationFromAnotherThreadReachesPictureAndBadgeThroughTheMessageLoop)
    {
        const auto knob = makeKnob (TestProcessor::mix);
        // The format takes a suffix, a number of decimals and a multiplier, so 1.0 shows as "100.0
        // %".
        knob->setDisplayFormat (" %", 1, 100.0f);

        std::thread host (
            [this] { processor.parameters.getParameter (TestProcessor::mix)->setValueNotifyingHost (1.0f); });
        host.join();
        // The badge and picture catch up only once queued callbacks have run on this thread.
        runMessageLoopFor (settleMs);

        EXPECT_DOUBLE_EQ (knob->getValue(), 1.0);
        EXPECT_EQ (frameOf (*knob, 0), 0);
        EXPECT_EQ (knob->getValueDisplay().getDisplayText(), "100.0 %");
    }

    struct ValueTextCase
    {
        float value;
        const char* text;
    };

    TEST_F (KnobTest, ValueTextsAreIndexedByTheTruncatedValueTakenAsUnsigned)
    {
        const auto knob = makeKnob (TestProcessor::division);
        knob->showValueTexts (divisions);
        EXPECT_EQ (knob->getValueDisplay().getDisplayText(), "1/4"); // the parameter's default, 3

        // The value is truncated toward zero and then used as an unsigned index. 3.5 and 7.9 give
        // steps 3 and 7, and -0.5 truncates to 0. -1 becomes a huge index and 8 lies past the end,
        // so both show an empty text.
        for (const auto& c :
             { ValueTextCase { 0.0f, "1/16" }, ValueTextCase { 3.5f, "1/4" }, ValueTextCase { 7.9f, "1/1" },
               ValueTextCase { 8.0f, "" }, ValueTextCase { -1.0f, "" }, ValueTextCase { -0.5f, "1/16" } })
        {
            knob->updateValueDisplay (c.value);
            EXPECT_EQ (knob->getValueDisplay().getDisplayText(), c.text) << "value " << c.value;
        }

        // Setting a display format after value texts makes the badge show formatted numbers again.
        knob->setDisplayFormat (" Steps", 0, 1.0f);
        knob->updateValueDisplay (2.0f);
        EXPECT_EQ (knob->getValueDisplay().getDisplayText(), "2 Steps");
    }

    struct EntryCase
    {
        const char* parameterId;
        const char* suffix;
        int decimals;
        float multiplier;
        const char* typed;
        float expected;
    };

    TEST_F (KnobTest, TypedEntriesKeepOnlyNumberCharactersAndAreDividedByTheMultiplier)
    {
        // Each typed text keeps only the characters that form a number, and that number is divided
        // by the multiplier. "45 % Delay Time" becomes 45 / 100 = 0.45, and "-3.000 Semi-Tones"
        // becomes -3 / 1.
        const EntryCase cases[] = {
            { TestProcessor::pitch, " Semi-Tones", 3, 1.0f, "-3.000 Semi-Tones", -3.0f },
            { TestProcessor::mix, " % Delay Time", 0, 100.0f, "45 % Delay Time", 0.45f },
            { TestProcessor::mix, " %", 1, 100.0f, "12.5 %", 0.125f },
            // A division text keeps its digits 1 and 4: 14, clamped to the last step.
            { TestProcessor::division, "", 0, 1.0f, "1/4", 7.0f },
            // Nothing that reads as a number leaves the value alone.
            { TestProcessor::mix, " %", 1, 100.0f, "loud", 0.5f },
            { TestProcessor::mix, " %", 1, 100.0f, "-", 0.5f },
            { TestProcessor::mix, " %", 1, 100.0f, "", 0.5f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.typed);
            // Earlier cases moved the same parameter, and the "no number" cases expect the default
            // value 0.5.
            resetToDefault (c.parameterId);
            auto knob = makeKnob (c.parameterId);
            knob->setDisplayFormat (c.suffix, c.decimals, c.multiplier);
            auto& field = knob->getEntryLabel();

            // A right-button press followed by a plain release opens the entry field.
            knob->mouseDown (mouseEvent (*knob, { 2.0f, 2.0f }, rightButton));
            knob->mouseUp (mouseEvent (*knob, { 2.0f, 2.0f }));
            // Setting the text with a synchronous notification commits it as if it had been typed.
            field.setText (c.typed, juce::sendNotificationSync);

            // The knob takes the value at once, and the field closes and empties itself.
            EXPECT_NEAR (knob->getValue(), c.expected, 1.0e-6);
            EXPECT_FALSE (field.isVisible());
            EXPECT_TRUE (field.getText().isEmpty());

            // The parameter itself follows only after queued callbacks run.
            runMessageLoopFor (settleMs);
            EXPECT_NEAR (processor.valueOf (c.parameterId), c.expected, 1.0e-6);
        }
    }

    TEST_F (KnobTest, RightClickOpensTheFieldPrefilledWithTheBadgeTextAndReturnCommitsIt)
    {
        const auto knob = makeKnob (TestProcessor::mix);
        knob->setDisplayFormat (" %", 1, 100.0f);
        auto& field = knob->getEntryLabel();

        // Hovering shows the badge. The right click then swaps it for the field, filled in with
        // the badge's text.
        knob->mouseEnter (mouseEvent (*knob, { 2.0f, 2.0f }));
        knob->mouseDown (mouseEvent (*knob, { 2.0f, 2.0f }, rightButton));
        knob->mouseUp (mouseEvent (*knob, { 2.0f, 2.0f }));

        EXPECT_FALSE (knob->getValueDisplay().isVisible());
        EXPECT_TRUE (field.isVisible());
        EXPECT_EQ (field.getText(), "50.0 %");
        auto* editor = field.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // Focus depends on the desktop window created in SetUp.
        EXPECT_TRUE (editor->hasKeyboardFocus (false));

        editor->setText ("12.5");
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        runMessageLoopFor (settleMs);

        EXPECT_FLOAT_EQ (processor.valueOf (TestProcessor::mix), 0.125f);
        EXPECT_EQ (knob->getValueDisplay().getDisplayText(), "12.5 %");
        EXPECT_FALSE (field.isVisible());
    }

    TEST_F (KnobTest, EscapeOrAnUnchangedTextClosesTheFieldWithoutTouchingTheValue)
    {
        const auto knob = makeKnob (TestProcessor::mix);
        knob->setDisplayFormat (" %", 1, 100.0f);
        auto& field = knob->getEntryLabel();

        // Escape discards an edit to "99", and Return with the filled-in text unchanged writes
        // nothing. In both cases mix stays at 0.5.
        for (const auto key : { juce::KeyPress::escapeKey, juce::KeyPress::returnKey })
        {
            knob->mouseDown (mouseEvent (*knob, { 2.0f, 2.0f }, rightButton));
            knob->mouseUp (mouseEvent (*knob, { 2.0f, 2.0f }));
            auto* editor = field.getCurrentTextEditor();
            ASSERT_NE (editor, nullptr);
            if (key == juce::KeyPress::escapeKey)
                editor->setText ("99");

            editor->keyPressed (juce::KeyPress (key));
            runMessageLoopFor (settleMs);

            EXPECT_FALSE (field.isVisible()) << "key " << key;
            EXPECT_FLOAT_EQ (processor.valueOf (TestProcessor::mix), 0.5f) << "key " << key;
        }
    }

    TEST_F (KnobTest, TheBadgeShowsWhileHoveringAndSurvivesADragOutUntilReleasedOutside)
    {
        const auto knob = makeKnob (TestProcessor::mix);
        const auto& badge = knob->getValueDisplay();
        const juce::Point<float> inside { 2.0f, 2.0f };
        const juce::Point<float> outside { 2.0f, 50.0f };

        EXPECT_FALSE (badge.isVisible());
        knob->mouseEnter (mouseEvent (*knob, inside));
        EXPECT_TRUE (badge.isVisible());
        knob->mouseExit (mouseEvent (*knob, outside));
        EXPECT_FALSE (badge.isVisible()) << "a plain exit hides it";

        knob->mouseEnter (mouseEvent (*knob, inside));
        knob->mouseDown (mouseEvent (*knob, inside, leftButton));
        // The exit comes with the left button held and the drag flag set, as a drag out of the
        // knob.
        knob->mouseExit (mouseEvent (*knob, outside, leftButton, true));
        EXPECT_TRUE (badge.isVisible()) << "dragging out keeps it";
        knob->mouseUp (mouseEvent (*knob, outside, {}, true));
        EXPECT_FALSE (badge.isVisible()) << "releasing outside hides it";

        knob->mouseEnter (mouseEvent (*knob, inside));
        knob->mouseDown (mouseEvent (*knob, inside, leftButton));
        knob->mouseUp (mouseEvent (*knob, inside));
        EXPECT_TRUE (badge.isVisible()) << "releasing inside keeps it";

        // The bottom-right corner pixel is outside: positions at width or height are past the edge.
        knob->mouseDown (mouseEvent (*knob, inside, leftButton));
        // The knob is 8 wide, so x = 8 lies just past its right edge and the release counts as
        // outside.
        knob->mouseUp (mouseEvent (*knob, { static_cast<float> (knob->getWidth()), 0.0f }));
        EXPECT_FALSE (badge.isVisible());
    }

    TEST_F (KnobTest, HidingTheKnobHidesItsLayersBadgeAndFieldAndShowingItBringsBackOnlyTheLayers)
    {
        const auto knob = makeKnob (TestProcessor::mix);
        knob->mouseEnter (mouseEvent (*knob, { 2.0f, 2.0f }));
        // The right button is held down while the knob is hidden. The matching release comes at
        // the end of the test.
        knob->mouseDown (mouseEvent (*knob, { 2.0f, 2.0f }, rightButton));

        knob->setVisible (false);
        EXPECT_FALSE (knob->getLayer (0).isVisible());
        EXPECT_FALSE (knob->getLayer (1).isVisible());
        EXPECT_FALSE (knob->getValueDisplay().isVisible());
        EXPECT_FALSE (knob->getEntryLabel().isVisible());
        // Hiding the knob also removes the field's text editor, so no edit stays open.
        EXPECT_EQ (knob->getEntryLabel().getCurrentTextEditor(), nullptr);

        knob->setVisible (true);
        EXPECT_TRUE (knob->isVisible());
        EXPECT_TRUE (knob->getLayer (0).isVisible());
        EXPECT_TRUE (knob->getLayer (1).isVisible());
        // Showing the knob again does not bring the badge back. The badge only appears on hover.
        EXPECT_FALSE (knob->getValueDisplay().isVisible());
        knob->mouseUp (mouseEvent (*knob, { 2.0f, 2.0f }));
    }

    TEST_F (KnobTest, PicturesLieAboveTheKnobWhileClicksFallThroughToIt)
    {
        const auto knob = makeKnob (TestProcessor::mix);

        // Layer 0 has a higher child index than the knob, so it paints over it.
        EXPECT_GT (parent.getIndexOfChildComponent (&knob->getLayer (0)),
                   parent.getIndexOfChildComponent (knob.get()));
        // Hit-testing at the knob's centre returns the knob, so the layers do not take the mouse.
        EXPECT_EQ (parent.getComponentAt (knob->getBounds().getCentre()), knob.get());
        EXPECT_FALSE (knob->getValueDisplay().isVisible());
        EXPECT_FALSE (knob->getEntryLabel().isVisible());
    }

    struct ScaleCase
    {
        float scale;
        juce::Rectangle<int> knob;
        juce::Rectangle<int> window;
        juce::Rectangle<int> badge;
        juce::Rectangle<int> field;
    };

    TEST_F (KnobTest, ScalingPlacesEverythingOnWholePixelsAroundTheDesignRectangles)
    {
        // One-frame strips, whose odd window rectangle shows how edges are rounded.
        const juce::Array<FilmStrip> strips { makeFilmStrip ({ 100, 200, 100, 100 }, 1, knobTag),
                                              makeFilmStrip ({ 301, 401, 50, 21 }, 1, windowTag) };
        const auto knob = makeKnob (TestProcessor::mix, strips);

        // The badge straddles the knob's bottom edge; the field is centred in the badge.
        for (const auto& c : { ScaleCase { 0.5f,
                                           { 50, 100, 50, 50 },
                                           { 150, 200, 26, 11 },
                                           { 50, 140, 50, 20 },
                                           { 40, 140, 70, 20 } },
                               ScaleCase { 0.75f,
                                           { 75, 150, 75, 75 },
                                           { 225, 300, 39, 17 },
                                           { 75, 210, 75, 30 },
                                           { 60, 210, 105, 30 } } })
        {
            knob->setScale (c.scale);
            EXPECT_EQ (knob->getBounds(), c.knob) << "scale " << c.scale;
            EXPECT_EQ (knob->getLayer (0).getBounds(), c.knob) << "scale " << c.scale;
            EXPECT_EQ (knob->getLayer (1).getBounds(), c.window) << "scale " << c.scale;
            EXPECT_EQ (knob->getValueDisplay().getBounds(), c.badge) << "scale " << c.scale;
            EXPECT_EQ (knob->getEntryLabel().getBounds(), c.field) << "scale " << c.scale;
        }
    }

    TEST_F (KnobTest, ALongBadgeTextWidensTheBadgeCentredOnTheKnobUntilTheNextLayout)
    {
        const auto knob = makeKnob (TestProcessor::mix, { makeFilmStrip ({ 0, 0, 100, 100 }, 1, knobTag) });
        const juce::Rectangle<int> knobWidthBadge { 0, 80, 100, 40 };
        EXPECT_EQ (knob->getValueDisplay().getBounds(), knobWidthBadge);

        // "0.5" and a 27-character suffix: 30 characters need 30 * 0.4 * 40 = 480 pixels.
        knob->setDisplayFormat (" % Delay Time and then some", 0, 1.0f);
        knob->updateValueDisplay (0.5f);
        // The badge is centred on the knob's centre at 50, so its left edge is 50 - 240 = -190.
        EXPECT_EQ (knob->getValueDisplay().getBounds(), juce::Rectangle<int> (-190, 80, 480, 40));

        // A new layout with the long text still in place keeps the badge centred on the knob.
        knob->setScale (1.0f);
        EXPECT_EQ (knob->getValueDisplay().getBounds().getCentreX(), knob->getBounds().getCentreX());
        knob->setDisplayFormat ("", 0, 1.0f);
        knob->setScale (1.0f);
        // After the suffix is removed, the next layout gives the badge the knob's width again.
        EXPECT_EQ (knob->getValueDisplay().getBounds(), knobWidthBadge);
    }
} // namespace
} // namespace ql::ui::test
