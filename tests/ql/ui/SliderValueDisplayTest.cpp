/*
 * Tests the slider value badge. setFormat's suffix, decimal count and multiplier decide how
 * showValue's number becomes text, and override text replaces that text until the next number. The
 * badge widens about its centre to fit its text, and paint draws the badge and its text.
 */
#include "ql/ui/SliderValueDisplay.h"

#include <gtest/gtest.h>

namespace ql::ui::test
{
namespace
{
    struct FormatCase
    {
        float value;
        int decimals;
        float multiplier;
        const char* suffix;
        const char* text;
    };

    TEST (SliderValueDisplay, FormatsExactDecimalPlacesOrTheStreamDefaultWithoutDecimals)
    {
        // With zero decimals, the scaled value is printed the way a default stream would: 0.453333
        // * 100 gives 45.3333, and 2.5e6 switches to exponent form. A positive count fixes the
        // places, so -3 with three decimals gives -3.000.
        const FormatCase cases[] = {
            { 0.453333f, 0, 100.0f, " %", "45.3333 %" },
            { 64.0f, 0, 1.0f, " Grains", "64 Grains" },
            { 2500000.0f, 0, 1.0f, " Hz", "2.5e+06 Hz" },
            { -3.0f, 3, 1.0f, " Semi-Tones", "-3.000 Semi-Tones" },
            { 0.125f, 1, 100.0f, " %", "12.5 %" },
            { 0.5f, 2, 1.0f, " dB", "0.50 dB" },
        };

        for (const auto& c : cases)
        {
            SliderValueDisplay badge;
            badge.setFormat (c.suffix, c.decimals, c.multiplier);
            badge.showValue (c.value);
            EXPECT_EQ (badge.getDisplayText(), c.text);
        }
    }

    TEST (SliderValueDisplay, AnOverrideTextStandsInForTheNumberUntilTheNextNumber)
    {
        SliderValueDisplay badge;
        badge.setFormat (" %", 0, 100.0f);
        badge.setOverrideText ("1/4");
        EXPECT_EQ (badge.getDisplayText(), "1/4");

        // showValue drops the override: 0.25 * 100 with zero decimals prints 25.
        badge.showValue (0.25f);
        EXPECT_EQ (badge.getDisplayText(), "25 %");
    }

    TEST (SliderValueDisplay, GrowsAboutItsCentreToFitItsTextAndNeverShrinksByItself)
    {
        SliderValueDisplay badge;
        badge.setBounds (50, 0, 100, 40);

        // Six characters need 6 * 0.4 * 40 = 96 pixels: they fit.
        badge.setOverrideText ("123456");
        EXPECT_EQ (badge.getBounds(), juce::Rectangle<int> (50, 0, 100, 40));

        // Thirty characters need 30 * 16 = 480 pixels. The centre stays at x = 100, so the left
        // edge moves to 100 - 240 = -140.
        badge.setOverrideText (juce::String::repeatedString ("x", 30));
        EXPECT_EQ (badge.getBounds(), juce::Rectangle<int> (-140, 0, 480, 40));

        badge.setOverrideText ("1/4");
        // A shorter text leaves the widened bounds as they are.
        EXPECT_EQ (badge.getBounds(), juce::Rectangle<int> (-140, 0, 480, 40));
    }

    TEST (SliderValueDisplay, GrowthCountsCharactersNotBytes)
    {
        SliderValueDisplay badge;
        badge.setBounds (0, 0, 100, 40);

        // Seven characters, fourteen bytes in UTF-8: 7 * 16 = 112 pixels.
        badge.setOverrideText (
            juce::String::fromUTF8 ("\xc2\xb1\xc2\xb1\xc2\xb1\xc2\xb1\xc2\xb1\xc2\xb1\xc2\xb1"));
        // 7 * 0.4 * 40 gives 112, not the 224 that counting bytes would give.
        EXPECT_EQ (badge.getWidth(), 112);
    }

    TEST (SliderValueDisplay, PaintsARoundedBlackBadgeWithLightGreyText)
    {
        constexpr int width = 100;
        constexpr int height = 40;
        SliderValueDisplay badge;
        badge.setBounds (0, 0, width, height);
        badge.setOverrideText ("888");

        juce::Image image (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g (image);
            badge.paint (g);
        }

        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "the corners are rounded off";
        // One row in at the top centre and two columns in at mid height lie clear of the rounded
        // corners, so those pixels are opaque black.
        EXPECT_EQ (image.getPixelAt (width / 2, 1), juce::Colours::black);
        EXPECT_EQ (image.getPixelAt (2, height / 2), juce::Colours::black);

        juce::uint8 brightest = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                brightest = std::max (brightest, image.getPixelAt (x, y).getRed());
        // 0.85 * 255 is about 217, which is 0xd9.
        EXPECT_EQ (brightest, 0xd9) << "text in white at brightness 0.85, nothing brighter";
    }
} // namespace
} // namespace ql::ui::test
