/*
 * Paints the filter-window control. The socket is only a bezel on the panel. Each frame turns the
 * normalised value into a cutoff using the parameter's own range from ParameterTable, builds a
 * FilterResponse, and draws, clipped to a rounded screen, the gradient background, grid, response
 * curve, a marker at the cutoff and the captions. Frequency runs logarithmically across the width,
 * and decibels run linearly down the height from +15 to -33. The high-pass shape is used only when
 * the id is hiPassFreq; every other id draws a low-pass.
 */
#include "FilterWindowPainter.h"

#include "ArtError.h"

#include "parameters/ParameterIds.h"
#include "parameters/ParameterTable.h"

#include <cmath>

namespace nimbra::art
{
namespace
{
    // Headroom above 0 dB leaves a band for the captions; Q 0.6 never rises above 0 dB.
    constexpr double topDecibels = 15.0;
    constexpr double bottomDecibels = -33.0;
    constexpr double gridFrequencies[] = { 100.0, 1000.0, 10000.0 };
    constexpr double kilo = 1000.0;

    constexpr float bezelInset = 1.0f;
    constexpr float screenInset = 2.5f;
    constexpr float screenCorner = 5.0f;
    constexpr float curveThickness = 1.8f;
    constexpr float fillAlpha = 0.3f;
    constexpr float glowAlpha = 0.25f;
    constexpr float glowThickness = 5.0f;
    constexpr float readoutHeight = 10.0f;
    constexpr float readoutTracking = 0.04f;
    constexpr float captionPadding = 5.0f;
    constexpr float captionBandHeight = 14.0f;
    constexpr float markerRadius = 2.6f;

    // Uses the parameter's min, max, step and skew, so frames follow the same skewed mapping as
    // the parameter; an unknown id throws ArtError.
    juce::NormalisableRange<float> rangeOf (const char* parameterId)
    {
        const auto* entry = ParameterTable::find (parameterId);
        if (entry == nullptr)
            throw ArtError (juce::String ("no parameter ") + parameterId);
        return { entry->min, entry->max, entry->step, entry->skew };
    }
} // namespace

FilterWindowPainter::FilterWindowPainter (const ArtPalette& paletteToUse, const ArtFonts& fontsToUse,
                                          const char* parameterId, const juce::String& captionToShow)
    : palette (paletteToUse)
    , fonts (fontsToUse)
    , cutoffRange (rangeOf (parameterId))
    , shape (juce::String (parameterId) == ParameterIds::hiPassFreq ? FilterResponse::Shape::highPass
                                                                    : FilterResponse::Shape::lowPass)
    , caption (captionToShow)
{
}

// Converts, then snaps to the parameter's step, so each frame shows a cutoff the parameter can
// actually hold.
double FilterWindowPainter::cutoffFor (double value) const
{
    return static_cast<double> (
        cutoffRange.snapToLegalValue (cutoffRange.convertFrom0to1 (static_cast<float> (value))));
}

void FilterWindowPainter::paintSocket (juce::Graphics& g, juce::Rectangle<float> area) const
{
    g.setColour (palette.screenEdge);
    // The bezel is 1.5 px larger than the screen on each side, so it gets a larger corner radius
    // (7.5 against 5) to wrap around the screen's corner.
    g.fillRoundedRectangle (area.reduced (bezelInset), screenCorner + screenInset);
}

void FilterWindowPainter::paintValue (juce::Graphics& g, juce::Rectangle<float> area, double value) const
{
    const auto cutoffHz = cutoffFor (value);
    const FilterResponse response { shape, cutoffHz };
    const auto screen = area.reduced (screenInset);
    // Restores the clip region after this frame's drawing.
    const juce::Graphics::ScopedSaveState state (g);
    juce::Path outline;
    outline.addRoundedRectangle (screen, screenCorner);
    // The grid, curve and fill are all clipped to the rounded screen.
    g.reduceClipRegion (outline);
    g.setGradientFill (juce::ColourGradient::vertical (palette.screenTop, screen.getY(), palette.screenBottom,
                                                       screen.getBottom()));
    g.fillRect (screen);
    paintGrid (g, screen);
    paintCurve (g, screen, response);

    const auto markerX = xFor (screen, cutoffHz);
    // At the cutoff the frequency ratio is 1, so the magnitude is q = 0.6 for both shapes, about
    // -4.4 dB; the marker sits on the curve there.
    const auto markerY = yFor (screen, response.decibelsAt (cutoffHz));
    g.setColour (ArtPalette::accent());
    g.fillEllipse (
        juce::Rectangle<float> (markerRadius * 2.0f, markerRadius * 2.0f).withCentre ({ markerX, markerY }));
    paintCaptions (g, screen, cutoffHz);
}

// Logarithmic interpolation: position 0 gives the lowest frequency, 1 the highest, and 0.5 their
// geometric mean.
double FilterWindowPainter::frequencyAt (double position) const
{
    return lowestHz() * std::pow (highestHz() / lowestHz(), position);
}

// The inverse of frequencyAt, scaled to the screen width.
float FilterWindowPainter::xFor (juce::Rectangle<float> screen, double frequencyHz) const
{
    const auto position = std::log (frequencyHz / lowestHz()) / std::log (highestHz() / lowestHz());
    return screen.getX() + static_cast<float> (position) * screen.getWidth();
}

float FilterWindowPainter::yFor (juce::Rectangle<float> screen, double decibels)
{
    // +15 dB maps to the top and -33 dB to the bottom, so 0 dB lies 15/48 = 0.3125 of the way
    // down; values below -33 dB fall past the bottom.
    const auto position = (topDecibels - decibels) / (topDecibels - bottomDecibels);
    return screen.getY() + static_cast<float> (position) * screen.getHeight();
}

void FilterWindowPainter::paintGrid (juce::Graphics& g, juce::Rectangle<float> screen) const
{
    g.setColour (palette.screenGrid);
    for (const auto frequency : gridFrequencies)
        g.drawVerticalLine (juce::roundToInt (xFor (screen, frequency)), screen.getY(), screen.getBottom());
    g.drawHorizontalLine (juce::roundToInt (yFor (screen, 0.0)), screen.getX(), screen.getRight());
}

void FilterWindowPainter::paintCurve (juce::Graphics& g, juce::Rectangle<float> screen,
                                      const FilterResponse& response) const
{
    // One point per pixel column is finer than the eye can follow at this size.
    juce::Path curve;
    // Takes columns + 1 points so that the curve reaches both edges of the screen.
    const auto columns = juce::roundToInt (screen.getWidth());
    for (int column = 0; column <= columns; ++column)
    {
        const auto position = static_cast<double> (column) / columns;
        const auto frequency = frequencyAt (position);
        // Clamps the deep stop band, which can reach -180 dB at the magnitude floor, to just below
        // the screen, where the clip hides it.
        const juce::Point<float> point { screen.getX() + static_cast<float> (position) * screen.getWidth(),
                                         juce::jmin (yFor (screen, response.decibelsAt (frequency)),
                                                     screen.getBottom() + curveThickness) };
        if (column == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    auto filled = curve;
    // Closes the fill just below the bottom edge, so the clip cuts the fill and the clamped curve
    // together.
    filled.lineTo (screen.getBottomRight().translated (0.0f, curveThickness));
    filled.lineTo (screen.getBottomLeft().translated (0.0f, curveThickness));
    filled.closeSubPath();
    // The fill fades from translucent accent at the top to fully clear at the bottom.
    g.setGradientFill (juce::ColourGradient::vertical (ArtPalette::accent().withAlpha (fillAlpha),
                                                       screen.getY(), ArtPalette::accent().withAlpha (0.0f),
                                                       screen.getBottom()));
    g.fillPath (filled);

    g.setColour (ArtPalette::accent().withAlpha (glowAlpha));
    g.strokePath (curve, juce::PathStrokeType (glowThickness, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
    g.setColour (ArtPalette::accent());
    g.strokePath (curve, juce::PathStrokeType (curveThickness, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
}

void FilterWindowPainter::paintCaptions (juce::Graphics& g, juce::Rectangle<float> screen,
                                         double cutoffHz) const
{
    // Cutoffs of 1000 Hz and above show one decimal in kHz (2500 gives "2.5 kHz"); lower ones show
    // rounded Hz (440.4 gives "440 Hz").
    const auto readout = cutoffHz >= kilo ? juce::String (cutoffHz / kilo, 1) + " kHz"
                                          : juce::String (juce::roundToInt (cutoffHz)) + " Hz";
    // A 14 px band along the top of the screen, padded 5 px on each side and moved down 1 px; the
    // headroom above 0 dB keeps the curve below it.
    const auto band =
        screen.withHeight (captionBandHeight).reduced (captionPadding, 0.0f).translated (0.0f, 1.0f);
    g.setFont (fonts.semiBold (readoutHeight, readoutTracking));
    g.setColour (palette.screenText);
    g.drawText (caption, band, juce::Justification::centredLeft, false);
    g.setColour (ArtPalette::accent());
    g.drawText (readout, band, juce::Justification::centredRight, false);
}
} // namespace nimbra::art
