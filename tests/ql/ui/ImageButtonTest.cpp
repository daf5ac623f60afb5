/*
 * Exercises ImageButton and ParameterButton with pictures from makePicture. Each picture carries a
 * tag that tagShown reads back from whatever image the button is showing. offPicture and onPicture
 * are built once and shared by every test. The ImageButton tests cover the starting picture,
 * scaling of the design rectangle, when the toggle action runs, picture swaps and stacking in a
 * parent. The ParameterButton tests bind to TestProcessor's snap and loop switches and run the
 * message loop so parameter changes can reach the button.
 */
#include "ql/ui/ParameterButton.h"
#include "tests/ql/support/TestProcessor.h"
#include "tests/ql/ui/TestPictures.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>
#include <thread>

namespace ql::ui::test
{
using nimbra::test::runMessageLoopFor;
using ql::test::TestProcessor;
namespace
{
    // Four different tags, so every picture a test checks can be told apart.
    constexpr juce::uint8 offTag = 10;
    constexpr juce::uint8 onTag = 20;
    constexpr juce::uint8 otherOffTag = 30;
    constexpr juce::uint8 otherOnTag = 40;
    // Long enough for queued parameter callbacks to be delivered before a check.
    constexpr int settleMs = 50;

    // The button's design rectangle at scale 1.
    const juce::Rectangle<int> snapBounds { 708, 268, 46, 56 };

    const FilmStrip& offPicture()
    {
        // A function-local static is built on first use and then reused by every test.
        static const auto picture = makePicture (snapBounds, offTag);
        return picture;
    }

    const FilmStrip& onPicture()
    {
        static const auto picture = makePicture (snapBounds, onTag);
        return picture;
    }

    int pictureShown (const ImageButton& button)
    {
        return tagShown (button.getImageComponent().getImage());
    }

    TEST (ImageButton, StartsInTheGivenStateShowingItsPicture)
    {
        for (const auto initial : { false, true })
        {
            const ImageButton button (offPicture(), onPicture(), initial);
            EXPECT_EQ (button.getToggleState(), initial);
            EXPECT_EQ (pictureShown (button), initial ? onTag : offTag);
        }
    }

    struct ScaleCase
    {
        float scale;
        juce::Rectangle<int> expected;
    };

    TEST (ImageButton, ScalesToTheSmallestWholePixelRectangleHoldingTheScaledDesignRectangle)
    {
        ImageButton button (offPicture(), onPicture(), false);

        // Scaled edges are rounded outward. At scale 0.5: x = 354, y = 134, the right edge is 754
        // * 0.5 = 377 (width 23) and the bottom is 162 (height 28). At scale 0.75 the right edge
        // is 565.5, rounded up to 566, which gives width 35.
        for (const auto& c : { ScaleCase { 0.5f, { 354, 134, 23, 28 } },
                               ScaleCase { 0.75f, { 531, 201, 35, 42 } }, ScaleCase { 1.0f, snapBounds } })
        {
            button.setScale (c.scale);
            EXPECT_EQ (button.getBounds(), c.expected) << "scale " << c.scale;
            // The image component is given exactly the button's bounds.
            EXPECT_EQ (button.getImageComponent().getBounds(), c.expected) << "scale " << c.scale;
        }
    }

    TEST (ImageButton, SetOnToggleRunsTheActionAtOnceOnlyWhenAskedTo)
    {
        for (const auto callNow : { false, true })
        {
            ImageButton button (offPicture(), onPicture(), false);
            int runs = 0;
            button.setOnToggle ([&runs] { ++runs; }, callNow);
            EXPECT_EQ (runs, callNow ? 1 : 0);
        }
    }

    TEST (ImageButton, TheActionRunsOncePerRealChangeOfState)
    {
        ImageButton button (offPicture(), onPicture(), false);
        int runs = 0;
        // With the second argument false, setting the action does not count as a run.
        button.setOnToggle ([&runs] { ++runs; }, false);

        // A synchronous notification runs the action before setToggleState returns.
        button.setToggleState (true, juce::sendNotificationSync);
        EXPECT_EQ (runs, 1);
        EXPECT_EQ (pictureShown (button), onTag);

        // Hover and press changes report the state too, without changing it.
        button.setState (juce::Button::buttonOver);
        button.setState (juce::Button::buttonDown);
        button.setState (juce::Button::buttonNormal);
        // The toggle state did not change, so the action count stays at 1.
        EXPECT_EQ (runs, 1);

        // Two changes before the handler runs end where they started: nothing to do.
        button.setToggleState (false, juce::dontSendNotification);
        button.setToggleState (true, juce::dontSendNotification);
        button.setState (juce::Button::buttonOver);
        EXPECT_EQ (runs, 1);

        // One unreported change is caught up with at the next report.
        button.setToggleState (false, juce::dontSendNotification);
        // The state report finds the toggle off, which differs from the last state acted on. The
        // action runs and the off picture is shown.
        button.setState (juce::Button::buttonNormal);
        EXPECT_EQ (runs, 2);
        EXPECT_EQ (pictureShown (button), offTag);
    }

    TEST (ImageButton, NewPicturesShowForTheCurrentState)
    {
        ImageButton button (offPicture(), onPicture(), true);
        const auto otherOff = makePicture (snapBounds, otherOffTag);
        const auto otherOn = makePicture (snapBounds, otherOnTag);

        // The button is on, so the new on picture shows at once without a toggle.
        button.setImages (otherOff.imageData, otherOff.imageSize, otherOn.imageData, otherOn.imageSize);
        EXPECT_EQ (pictureShown (button), otherOnTag);

        button.setToggleState (false, juce::sendNotificationSync);
        EXPECT_EQ (pictureShown (button), otherOffTag);
    }

    TEST (ImageButton, AnUndecodablePictureShowsNothingButTheButtonStillToggles)
    {
        // The off picture cannot be decoded, and the button starts off, so its image component
        // holds no valid image.
        ImageButton button (makeUndecodableStrip (snapBounds, 1), onPicture(), false);
        EXPECT_FALSE (button.getImageComponent().getImage().isValid());

        button.setToggleState (true, juce::sendNotificationSync);
        // The on picture decodes normally, so toggling shows it.
        EXPECT_EQ (pictureShown (button), onTag);
    }

    TEST (ImageButton, ThePictureLiesAboveTheButtonWhileClicksFallThroughToIt)
    {
        juce::Component parent;
        parent.setBounds (0, 0, 1000, 1000);
        parent.setVisible (true);
        ImageButton button (offPicture(), onPicture(), false);
        // addToParent places both the button and its image component in the parent, and setScale
        // positions them.
        button.addToParent (parent);
        button.setScale (1.0f);

        // The higher child index paints later, so the picture is drawn over the button.
        EXPECT_GT (parent.getIndexOfChildComponent (&button.getImageComponent()),
                   parent.getIndexOfChildComponent (&button));
        // Hit-testing at the centre returns the button, so the picture does not take the mouse.
        EXPECT_EQ (parent.getComponentAt (snapBounds.getCentre()), &button);
    }

    class ParameterButtonTest : public testing::Test
    {
    protected:
        // A new processor for every test, so snap starts on and loop starts off.
        TestProcessor processor;
    };

    TEST_F (ParameterButtonTest, StartsInTheParameterStateWithoutRunningAnyAction)
    {
        ParameterButton on (processor.parameters, TestProcessor::snap, offPicture(), onPicture());
        ParameterButton off (processor.parameters, TestProcessor::loop, offPicture(), onPicture());
        int runs = 0;
        on.setOnToggle ([&runs] { ++runs; }, false);
        off.setOnToggle ([&runs] { ++runs; }, false);
        // Even after queued callbacks run, reading the starting parameter value must not count as
        // a toggle.
        runMessageLoopFor (settleMs);

        EXPECT_TRUE (on.getToggleState());
        EXPECT_EQ (pictureShown (on), onTag);
        EXPECT_FALSE (off.getToggleState());
        EXPECT_EQ (pictureShown (off), offTag);
        EXPECT_EQ (runs, 0);
    }

    TEST_F (ParameterButtonTest, AClickSetsTheParameterAndHostAutomationSetsTheButton)
    {
        ParameterButton button (processor.parameters, TestProcessor::snap, offPicture(), onPicture());
        int runs = 0;
        button.setOnToggle ([&runs] { ++runs; }, false);

        // snap starts on, so one click turns it and the parameter off.
        button.triggerClick();
        runMessageLoopFor (settleMs);
        EXPECT_FLOAT_EQ (processor.valueOf (TestProcessor::snap), 0.0f);
        EXPECT_FALSE (button.getToggleState());
        EXPECT_EQ (pictureShown (button), offTag);
        EXPECT_EQ (runs, 1);

        // Setting the parameter from another thread reaches the button only after the message loop
        // runs.
        std::thread host (
            [this]
            { processor.parameters.getParameter (TestProcessor::snap)->setValueNotifyingHost (1.0f); });
        host.join();
        runMessageLoopFor (settleMs);
        EXPECT_TRUE (button.getToggleState());
        EXPECT_EQ (pictureShown (button), onTag);
        EXPECT_EQ (runs, 2);
    }
} // namespace
} // namespace ql::ui::test
