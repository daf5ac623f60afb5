/*
 * Paints vertical faders from a Geometry derived only from the control's area. The cap is smaller
 * when the area is under 200 px tall, and the travel is inset by half a cap plus a margin, so the
 * cap never leaves the area. paintSocket draws the slot and ticks; paintValue draws the lit fill
 * and the cap. Both derive the same geometry from the same area, so each frame lines up with the
 * socket on the panel.
 */
#include "FaderPainter.h"

namespace nimbra::art
{
namespace
{
    // A short fader gets a smaller cap so that it keeps a useful travel.
    constexpr float shortFaderHeight = 200.0f;
    constexpr float tallCapHeight = 24.0f;
    constexpr float shortCapHeight = 18.0f;
    constexpr float capSideMargin = 6.0f;
    constexpr float travelMargin = 4.0f;
    constexpr float capCorner = 4.0f;
    constexpr float capGripThickness = 2.0f;
    constexpr float capGripInset = 6.0f;
    constexpr int capShadowRadius = 6;
    constexpr int capShadowOffset = 3;

    constexpr float slotWidth = 6.0f;
    constexpr float fillWidth = 4.0f;
    constexpr float glowWidth = 10.0f;
    constexpr float glowAlpha = 0.22f;
    constexpr int tallTickCount = 13;
    constexpr int shortTickCount = 5;
    constexpr float tickGap = 7.0f;
    constexpr float tickLength = 5.0f;
    constexpr float tickThickness = 1.2f;

    void strokeVertical (juce::Graphics& g, float x, float y1, float y2, float thickness)
    {
        juce::Path line;
        line.startNewSubPath (x, y1);
        line.lineTo (x, y2);
        g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }
} // namespace

// Maps 0 to bottom and 1 to top. With bottom 300 and top 100, a value of 0.25 gives 250; values
// outside 0..1 land beyond the travel.
float FaderPainter::Geometry::yFor (double value) const
{
    return juce::jmap (static_cast<float> (value), bottom, top);
}

FaderPainter::FaderPainter (const ArtPalette& paletteToUse, bool centredOrigin)
    : palette (paletteToUse)
    , centred (centredOrigin)
{
}

void FaderPainter::paintSocket (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto geometry = geometryFor (area);
    g.setColour (palette.groove);
    strokeVertical (g, geometry.centreX, geometry.top, geometry.bottom, slotWidth);

    // Ticks are evenly spaced and include both ends: 5 ticks fall at 0, 0.25, 0.5, 0.75 and 1, and
    // 13 ticks fall in twelfths.
    const auto ticks = area.getHeight() < shortFaderHeight ? shortTickCount : tallTickCount;
    g.setColour (palette.tick);
    for (int i = 0; i < ticks; ++i)
    {
        const auto y = geometry.yFor (static_cast<double> (i) / (ticks - 1));
        for (const auto side : { -1.0f, 1.0f })
        {
            // Each tick starts 7 px from the centre and runs 5 px outward on that side.
            const auto inner = geometry.centreX + side * tickGap;
            g.drawLine (inner, y, inner + side * tickLength, y, tickThickness);
        }
    }
}

void FaderPainter::paintValue (juce::Graphics& g, juce::Rectangle<float> area, double value) const
{
    const auto geometry = geometryFor (area);
    const auto y = geometry.yFor (value);
    const auto originY = centred ? geometry.yFor (0.5) : geometry.bottom;
    // A value at its origin, such as 0.5 on a centred fader, shows only the cap and no lit fill.
    if (!juce::approximatelyEqual (y, originY))
    {
        // A wide translucent stroke first, then the narrow solid fill over it, gives the glow.
        g.setColour (ArtPalette::accent().withMultipliedAlpha (glowAlpha));
        strokeVertical (g, geometry.centreX, originY, y, glowWidth);
        g.setColour (ArtPalette::accent());
        strokeVertical (g, geometry.centreX, originY, y, fillWidth);
    }
    paintCap (g, geometry, y);
}

// For an area 180 px tall, the cap is 18 px and the inset is 9 + 4 = 13 px, so the travel runs
// from y + 13 to bottom - 13; the cap width is the area width minus 12.
FaderPainter::Geometry FaderPainter::geometryFor (juce::Rectangle<float> area)
{
    const auto capHeight = area.getHeight() < shortFaderHeight ? shortCapHeight : tallCapHeight;
    const auto halfTravelMargin = capHeight * 0.5f + travelMargin;
    return { area.getCentreX(), area.getY() + halfTravelMargin, area.getBottom() - halfTravelMargin,
             area.getWidth() - 2.0f * capSideMargin, capHeight };
}

void FaderPainter::paintCap (juce::Graphics& g, const Geometry& geometry, float y) const
{
    const auto cap =
        juce::Rectangle<float> (geometry.capWidth, geometry.capHeight).withCentre ({ geometry.centreX, y });
    juce::Path outline;
    outline.addRoundedRectangle (cap, capCorner);
    // The shadow is drawn before the fill so that it sits beneath the cap.
    juce::DropShadow (palette.knobShadow, capShadowRadius, { 0, capShadowOffset }).drawForPath (g, outline);

    g.setGradientFill (
        juce::ColourGradient::vertical (palette.knobTop, cap.getY(), palette.knobBottom, cap.getBottom()));
    g.fillPath (outline);
    g.setColour (palette.knobRim);
    g.strokePath (outline, juce::PathStrokeType (1.0f));

    g.setColour (palette.pointer);
    // The grip line marks the cap's centre, the exact value height.
    g.drawLine (cap.getX() + capGripInset, y, cap.getRight() - capGripInset, y, capGripThickness);
}
} // namespace nimbra::art
