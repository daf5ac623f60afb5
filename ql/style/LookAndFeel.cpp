/*
 * Paints the product's black popup menus and tooltips; sliders get nothing painted here. Each menu
 * row goes through drawPopupMenuItem, which splits the text at the first "@" and sizes the font
 * from the design height times scale, capped by the row. It takes the leading column from the left
 * and the arrow, gap and side text from the right, then draws the label in what remains.
 * getTooltipBounds and drawTooltip both call layoutTooltip, so the bounds fit the text that is
 * drawn. Separator and inactive-text colours are the accent colour at fixed brightnesses.
 */
#include "ql/style/LookAndFeel.h"

#include "ql/style/Fonts.h"

namespace ql::style
{
namespace
{
    constexpr float separatorBrightness = 0.4f;
    constexpr float accentTextBrightness = 0.85f;
    constexpr float highlightCorner = 4.0f;
    constexpr int itemSidePadding = 5;
    constexpr int itemSideFraction = 20;
    constexpr float menuFontDesignHeight = 20.0f;
    constexpr float rowToFontRatio = 1.3f;
    constexpr float minFontHeight = 0.1f;
    constexpr float maxFontHeight = 10000.0f;
    constexpr float tickDiameterFraction = 0.4f;
    constexpr float arrowFraction = 0.6f;
    constexpr int rightGap = 3;
    constexpr float sideFontFraction = 0.8f;
    constexpr float sideFontHorizontalScale = 0.95f;

    constexpr float tooltipFontDesignHeight = 26.0f;
    constexpr float tooltipMaxWidthDesign = 800.0f;
    constexpr float tooltipMaxHeight = 10000000.0f;
    constexpr float tooltipWidthPaddingDesign = 28.0f;
    constexpr float tooltipHeightPaddingDesign = 12.0f;
    constexpr int tooltipLeftOffset = 12;
    constexpr int tooltipRightOffset = 24;
    constexpr int tooltipVerticalOffset = 6;

    float clampedHeight (float height)
    {
        return juce::jlimit (minFontHeight, maxFontHeight, height);
    }
} // namespace

// Fill behind a highlighted active row; its text is drawn in black over it.
const juce::Colour LookAndFeel::highlightFill = juce::Colours::white.withAlpha (0.8f);

juce::Font LookAndFeel::menuFont()
{
    return juce::Font (juce::FontOptions (Fonts::regular()));
}

juce::Font LookAndFeel::menuSideFont()
{
    return juce::Font (juce::FontOptions (Fonts::semiBold()));
}

juce::Colour LookAndFeel::getSeparatorColour() const
{
    // withBrightness keeps the accent's hue and saturation.
    return getAccentColour().withBrightness (separatorBrightness);
}

juce::Colour LookAndFeel::getAccentTextColour() const
{
    return getAccentColour().withBrightness (accentTextBrightness);
}

void LookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                      const juce::PopupMenu::Options&)
{
    g.fillAll (juce::Colours::black);
    juce::ignoreUnused (width, height);
}

int LookAndFeel::getMenuWindowFlags()
{
    // No window flags, so menu windows get none of the peer styles, such as the drop shadow.
    return 0;
}

void LookAndFeel::drawSeparator (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // The line is inset by the item padding at both ends and sits at about half height: a 9-pixel
    // row puts it 4 pixels down. jmin keeps it inside the area.
    auto line = area.reduced (itemSidePadding, 0);
    const auto h = line.getHeight();
    line.removeFromTop (juce::jmin (h, juce::roundToInt (static_cast<float> (h) * 0.5f - 0.5f)));
    g.setColour (getSeparatorColour());
    g.fillRect (line.removeFromTop (1));
}

void LookAndFeel::drawTickCircle (juce::Graphics& g, juce::Rectangle<int> column, juce::Colour colour)
{
    // Restores the caller's colour afterwards, so the label still uses the row's text colour.
    const juce::Graphics::ScopedSaveState saved { g };
    // 40% of the column's shorter side: a 20 by 16 column gives a 6.4-pixel dot at its centre.
    const auto diameter =
        tickDiameterFraction * static_cast<float> (juce::jmin (column.getWidth(), column.getHeight()));
    g.setColour (colour);
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (column.toFloat().getCentre()));
}

void LookAndFeel::drawSubMenuArrow (juce::Graphics& g, juce::Rectangle<int>& r)
{
    // Sized from the default V4 popup font's ascent rather than from this row's font. k is both
    // the strip's width and the arrow's height, and the arrow is 0.6 k wide and stroked in the
    // current colour.
    const auto k = arrowFraction * juce::LookAndFeel_V4().getPopupMenuFont().getAscent();
    const auto strip = r.removeFromRight (juce::jmin (static_cast<int> (k), r.getWidth()));
    const auto x = static_cast<float> (strip.getX());
    const auto c = static_cast<float> (r.getCentreY());
    juce::Path arrow;
    arrow.startNewSubPath (x, c - k * 0.5f);
    arrow.lineTo (x + k * 0.6f, c);
    arrow.lineTo (x, c + k * 0.5f);
    g.strokePath (arrow, juce::PathStrokeType (1.0f));
    r.removeFromRight (juce::jmin (rightGap, r.getWidth()));
}

// Text after the first "@" is shown right-aligned in the accent colour, in the semi-bold face.
void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String&,
                                     const juce::Drawable* icon, const juce::Colour*)
{
    // "Warm Pad@Factory" splits into "Warm Pad" and "Factory". Without "@" the whole text is the
    // label, and a trailing "@" leaves the side text empty.
    const auto at = text.indexOfChar ('@');
    const auto left = at < 0 ? text : text.substring (0, at);
    const auto right = at < 0 ? juce::String() : text.substring (at + 1);
    if (isSeparator)
    {
        drawSeparator (g, area);
        return;
    }

    // One-pixel inset, so the highlights of neighbouring rows do not touch.
    auto r = area.reduced (1);
    if (isActive && isHighlighted)
    {
        g.setColour (highlightFill);
        g.fillRoundedRectangle (r.toFloat(), highlightCorner);
        g.setColour (juce::Colours::black);
    }
    else
    {
        g.setColour (isActive ? juce::Colours::white : getAccentTextColour());
    }

    // 5 pixels, or a twentieth of a narrow row: a 60-pixel row gets 3.
    const auto sidePadding = juce::jmin (itemSidePadding, area.getWidth() / itemSideFraction);
    r.removeFromLeft (sidePadding);
    r.removeFromRight (sidePadding);

    // Design height times scale, capped so the row is 1.3 times the font. A 24-pixel row becomes
    // 22 after the inset and caps the font at about 16.9 instead of 20.
    auto font = menuFont().withHeight (clampedHeight (menuFontDesignHeight * scale));
    const auto maxHeight = static_cast<float> (r.getHeight()) / rowToFontRatio;
    if (font.getHeight() > maxHeight)
        font = font.withHeight (clampedHeight (maxHeight));
    g.setFont (font);

    // Taken even without a tick or icon, so every label starts at the same x. An icon adds half
    // that width again as a gap.
    const auto column = r.removeFromLeft (juce::jmin (juce::roundToInt (maxHeight), r.getWidth()));
    if (icon != nullptr)
    {
        icon->drawWithin (g, column.toFloat(),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
        r.removeFromLeft (juce::jmin (juce::roundToInt (maxHeight * 0.5f), r.getWidth()));
    }
    else if (isTicked)
    {
        drawTickCircle (g, column, getAccentTextColour());
    }

    if (hasSubMenu)
        drawSubMenuArrow (g, r);
    // The right-hand gap is kept whether or not there is an arrow.
    r.removeFromRight (juce::jmin (rightGap, r.getWidth()));

    if (right.isEmpty())
    {
        g.drawFittedText (left, r, juce::Justification::centredLeft, 1, 0.0f);
        return;
    }

    // Side text is 80% of the label font's height at 95% width.
    const auto sideFont = menuSideFont()
                              .withHeight (clampedHeight (sideFontFraction * font.getHeight()))
                              .withHorizontalScale (sideFontHorizontalScale);
    // Measured and rounded up, then limited to the remaining width; the label gets what is left.
    const auto rightWidth =
        static_cast<int> (std::ceil (juce::GlyphArrangement::getStringWidth (sideFont, right)));
    const auto rightArea = r.removeFromRight (juce::jmin (rightWidth, r.getWidth()));
    g.drawFittedText (left, r, juce::Justification::centredLeft, 1, 0.0f);
    g.setFont (sideFont);
    g.setColour (getAccentTextColour());
    // Drawn with an ellipsis when it does not fit.
    g.drawText (right, rightArea, juce::Justification::centredRight, true);
}

// Sliders drawn with this look-and-feel paint nothing here.
void LookAndFeel::drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                                    juce::Slider::SliderStyle, juce::Slider&)
{
}

void LookAndFeel::drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&)
{
}

juce::TextLayout LookAndFeel::layoutTooltip (const juce::String& text) const
{
    juce::AttributedString string;
    // Centred bold lines at the design height times scale, in the tooltip text colour.
    string.setJustification (juce::Justification::centred);
    string.append (text, juce::Font (juce::FontOptions (tooltipFontDesignHeight * scale, juce::Font::bold)),
                   findColour (juce::TooltipWindow::textColourId));

    juce::TextLayout layout;
    // Lines wrap at 800 times scale, truncated to whole pixels, with their lengths balanced.
    layout.createLayoutWithBalancedLineLengths (
        string, static_cast<float> (static_cast<int> (tooltipMaxWidthDesign * scale)), tooltipMaxHeight);
    return layout;
}

// The tip opens away from the parent's centre, so it never covers the point it explains.
juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText,
                                                    juce::Point<int> screenPosition,
                                                    juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText);
    // 28 times scale of horizontal and 12 times scale of vertical padding around the text.
    const auto w = static_cast<int> (tooltipWidthPaddingDesign * scale + layout.getWidth());
    const auto h = static_cast<int> (tooltipHeightPaddingDesign * scale + layout.getHeight());
    // In a parent spanning 0 to 1000, a 200-wide tip for a point at x 700 goes to 700 - 200 - 12 =
    // 488. A point left of centre puts the tip 24 pixels to its right.
    const auto x = screenPosition.x > parentArea.getCentreX() ? screenPosition.x - w - tooltipLeftOffset
                                                              : screenPosition.x + tooltipRightOffset;
    const auto y = screenPosition.y > parentArea.getCentreY() ? screenPosition.y - h - tooltipVerticalOffset
                                                              : screenPosition.y + tooltipVerticalOffset;
    // Then moved back inside parentArea where it would stick out.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // The bounds start at the window's origin: a black fill with a one-pixel outline, and the text
    // centred across the full area.
    const juce::Rectangle<int> bounds { width, height };
    g.setColour (juce::Colours::black);
    g.fillRect (bounds);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (bounds, 1);
    layoutTooltip (text).draw (g, bounds.toFloat());
}
} // namespace ql::style
