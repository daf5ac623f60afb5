/*
 * Checks how the look-and-feel derives its colours, paints popup menu items and places tooltips.
 * Menu items are painted into cleared off-screen images, and the tests count the pixels that match
 * a colour. The fixture sets the accent before every test because an untold object leaves its
 * accent-derived colours transparent. drawItem paints one item, countPixels looks for exact colour
 * matches in a region, and countHighlightPixels finds the translucent highlight fill. Tooltip
 * tests call getTooltipBounds directly and compare its edges with fixed offsets from the mouse
 * position.
 */
#include "ql/style/LookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// Each item is drawn 300 by 30, so the left and right halves used below are 150 pixels wide each.
constexpr int itemWidth = 300;
constexpr int itemHeight = 30;
const juce::Colour accent { 0xff75fbc0 };

class LookAndFeelTest : public testing::Test
{
protected:
    // GoogleTest builds a new fixture for every test, so each test starts from a look-and-feel
    // that has just been given this accent.
    void SetUp() override { lookAndFeel.setAccentColour (accent); }

    // Draws one menu item onto a transparent image.
    juce::Image drawItem (bool separator, bool active, bool highlighted, bool ticked, bool subMenu,
                          const juce::String& text)
    {
        // The last argument clears the image, so every pixel the painter leaves untouched equals
        // the default juce::Colour() that several tests count.
        juce::Image image (juce::Image::ARGB, itemWidth, itemHeight, true);
        juce::Graphics g (image);
        // The item rectangle starts at the origin and fills the image, with no shortcut text, icon
        // or text colour passed in.
        lookAndFeel.drawPopupMenuItem (g, { itemWidth, itemHeight }, separator, active, highlighted, ticked,
                                       subMenu, text, {}, nullptr, nullptr);
        return image;
    }

    // The match is exact, alpha included, so anti-aliased glyph edges never count. That is why the
    // text checks only ask for more than zero matches. The area is expected to lie inside the
    // image.
    static int countPixels (const juce::Image& image, juce::Colour wanted, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y) == wanted ? 1 : 0;
        return count;
    }

    // The 80 % white fill, allowing for the image's premultiplied rounding.
    static int countHighlightPixels (const juce::Image& image)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                // 0xcc is 204, which is 0.8 of 255. Red is checked against a lower bound rather
                // than for equality, while alpha must match exactly.
                count += pixel.getAlpha() == 0xcc && pixel.getRed() >= 0xf8 ? 1 : 0;
            }
        return count;
    }

    ql::style::LookAndFeel lookAndFeel;
};
} // namespace

TEST_F (LookAndFeelTest, ColoursDeriveFromTheAccentItIsTold)
{
    EXPECT_EQ (lookAndFeel.getAccentColour(), accent);
    // The derived colours are pinned to exact values, so any change to how they come from the
    // accent breaks these expectations.
    EXPECT_EQ (lookAndFeel.getSeparatorColour(), juce::Colour (0xff30664e));
    EXPECT_EQ (lookAndFeel.getAccentTextColour(), juce::Colour (0xff65d9a6));
    EXPECT_EQ (ql::style::LookAndFeel::highlightFill, juce::Colour (0xccffffff));
    EXPECT_EQ (lookAndFeel.getMenuWindowFlags(), 0);

    // Until told, secondary elements are transparent and text keeps its design size.
    const ql::style::LookAndFeel untold;
    // A look-and-feel that was never given an accent reports fully transparent black.
    EXPECT_EQ (untold.getAccentColour(), juce::Colour (0x00000000));
    EXPECT_EQ (untold.getSeparatorColour().getAlpha(), 0);
    EXPECT_EQ (untold.getScale(), 1.0f);
}

TEST_F (LookAndFeelTest, SeparatorIsOneRowOfTheSeparatorColour)
{
    const auto image = drawItem (true, true, false, false, false, {});
    // The separator line sits on the row nearest the item's vertical middle; with height 30 this
    // is roundToInt (14.5).
    const auto row = juce::roundToInt (itemHeight * 0.5f - 0.5f);
    // The line covers 290 of the 300 pixels in its row, so 10 pixels across the two ends stay
    // clear.
    EXPECT_EQ (countPixels (image, lookAndFeel.getSeparatorColour(), { 0, row, itemWidth, 1 }),
               itemWidth - 10);
    // Every pixel above the line stays untouched: 300 times row pixels in total.
    EXPECT_EQ (countPixels (image, juce::Colour(), { 0, 0, itemWidth, row }), itemWidth * row);
}

TEST_F (LookAndFeelTest, ItemTextColoursFollowTheItemsState)
{
    const auto left = juce::Rectangle<int> (0, 0, itemWidth / 2, itemHeight);
    const auto whole = juce::Rectangle<int> (itemWidth, itemHeight);

    const auto active = drawItem (false, true, false, false, false, "Overwrite");
    // An enabled item that is not highlighted draws its label in opaque white.
    EXPECT_GT (countPixels (active, juce::Colours::white, left), 0);

    // The item is disabled but asked to be highlighted. The test expects no highlight fill, no
    // white, and text in the accent text colour.
    const auto disabled = drawItem (false, false, true, false, false, "Delete");
    EXPECT_GT (countPixels (disabled, lookAndFeel.getAccentTextColour(), left), 0);
    EXPECT_EQ (countPixels (disabled, juce::Colours::white, whole), 0);
    EXPECT_EQ (countHighlightPixels (disabled), 0);

    const auto highlighted = drawItem (false, true, true, false, false, "Save");
    // The highlight must cover more than a quarter of the 9000 pixels, so more than 2250.
    EXPECT_GT (countHighlightPixels (highlighted), itemWidth * itemHeight / 4);
    // Text on a highlighted item turns opaque black so it shows against the light fill.
    EXPECT_GT (countPixels (highlighted, juce::Colours::black, left), 0);
}

TEST_F (LookAndFeelTest, TextAfterTheAtSignIsDrawnRightAlignedInTheAccentColour)
{
    const auto leftHalf = juce::Rectangle<int> (0, 0, itemWidth / 2, itemHeight);
    const auto rightHalf = juce::Rectangle<int> (itemWidth / 2, 0, itemWidth / 2, itemHeight);
    const auto accentText = lookAndFeel.getAccentTextColour();

    // The label is split at '@'. The part before it is drawn white in the left half, and the part
    // after it is drawn in the accent text colour in the right half.
    const auto split = drawItem (false, true, false, false, false, "Delay@Ctrl");
    EXPECT_GT (countPixels (split, juce::Colours::white, leftHalf), 0);
    EXPECT_EQ (countPixels (split, juce::Colours::white, rightHalf), 0);
    EXPECT_GT (countPixels (split, accentText, rightHalf), 0);

    // An empty part after '@' draws nothing in the accent colour.
    const auto trailing = drawItem (false, true, false, false, false, "Delay@");
    EXPECT_EQ (countPixels (trailing, accentText, rightHalf), 0);

    const auto leading = drawItem (false, true, false, false, false, "@Ctrl");
    // An empty part before '@' leaves no white anywhere, yet the part after it is still drawn on
    // the right.
    EXPECT_EQ (countPixels (leading, juce::Colours::white, { itemWidth, itemHeight }), 0);
    EXPECT_GT (countPixels (leading, accentText, rightHalf), 0);
}

TEST_F (LookAndFeelTest, TicksAreFilledCirclesInTheIconColumn)
{
    const auto ticked = drawItem (false, true, false, true, false, "Multi-Threading");
    // The icon column starts 5 pixels in and 1 pixel down and is 28 high. Its width is roundToInt
    // (28 / 1.3), which is 22, so its centre is at (16, 15).
    const auto column =
        juce::Rectangle<int> (5, 1, juce::roundToInt ((itemHeight - 2) / 1.3f), itemHeight - 2);
    // An exact colour match at the centre means the tick is solidly filled there, not just an
    // outline.
    EXPECT_EQ (ticked.getPixelAt (column.getCentreX(), column.getCentreY()),
               lookAndFeel.getAccentTextColour());

    const auto plain = drawItem (false, true, false, false, false, "Multi-Threading");
    // Without a tick, the same centre pixel stays transparent.
    EXPECT_EQ (plain.getPixelAt (column.getCentreX(), column.getCentreY()), juce::Colour());
}

TEST_F (LookAndFeelTest, TooltipsOpenAwayFromTheParentsCentreAndFollowTheScale)
{
    // The parent's centre is at (900, 480). The mouse position compared with it decides which side
    // the tooltip opens on.
    const juce::Rectangle<int> parent { 0, 0, 1800, 960 };
    const auto tip = juce::String ("Double-click to reset");

    // The mouse is right of and below the centre, so the tip opens up and to the left. Its right
    // edge is 12 pixels left of the mouse and its bottom 6 pixels above it.
    const auto belowRight = lookAndFeel.getTooltipBounds (tip, { 1200, 700 }, parent);
    EXPECT_EQ (belowRight.getRight(), 1200 - 12);
    EXPECT_EQ (belowRight.getBottom(), 700 - 6);

    const auto aboveLeft = lookAndFeel.getTooltipBounds (tip, { 300, 200 }, parent);
    // The mouse is left of and above the centre, so the tip opens down and to the right, 24 pixels
    // right of the mouse and 6 below it.
    EXPECT_EQ (aboveLeft.getX(), 300 + 24);
    EXPECT_EQ (aboveLeft.getY(), 200 + 6);
    // The side the tip opens on does not change its width.
    EXPECT_EQ (aboveLeft.getWidth(), belowRight.getWidth());

    const auto nearCorner = lookAndFeel.getTooltipBounds (tip, { 1790, 10 }, parent);
    // Near the top-right corner the bounds are kept inside the parent.
    EXPECT_TRUE (parent.contains (nearCorner));

    lookAndFeel.setScale (2.0f);
    const auto doubled = lookAndFeel.getTooltipBounds (tip, { 300, 200 }, parent);
    // Doubling the scale roughly doubles the height, within 6 pixels.
    EXPECT_NEAR (doubled.getHeight(), 2 * aboveLeft.getHeight(), 6);

    // 200 repeats of "word " make 1000 characters, far more than one line at any width allowed
    // here.
    const auto longTip = juce::String::repeatedString ("word ", 200);
    const auto wrapped = lookAndFeel.getTooltipBounds (longTip, { 0, 0 }, { 0, 0, 4000, 4000 });
    // A width above 1000 and at most 1656 shows the text wraps instead of growing into one long
    // line.
    EXPECT_LE (wrapped.getWidth(), 1600 + 56);
    EXPECT_GT (wrapped.getWidth(), 1000);
}
