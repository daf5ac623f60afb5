#pragma once

#include "ControlPainter.h"
#include "FilterResponse.h"

namespace nimbra::art
{
// Draws the small display that pictures a cut filter: its bezel onto the panel, and per frame
// the magnitude response at that frame's cutoff, on a logarithmic axis over the cutoff's range.
// The high-pass cutoff is captioned and pictured as a low cut, the low-pass one as a high cut.
class FilterWindowPainter : public ControlPainter
{
public:
    FilterWindowPainter (const ArtPalette& paletteToUse, const ArtFonts& fontsToUse, const char* parameterId,
                         const juce::String& captionToShow);

    void paintSocket (juce::Graphics& g, juce::Rectangle<float> area) const override;
    void paintValue (juce::Graphics& g, juce::Rectangle<float> area, double value) const override;

private:
    // The cutoff a normalised value stands for, following the parameter's skewed range.
    double cutoffFor (double value) const;

    // The frequency axis spans the parameter's whole range, logarithmically.
    double lowestHz() const { return static_cast<double> (cutoffRange.start); }
    double highestHz() const { return static_cast<double> (cutoffRange.end); }
    double frequencyAt (double position) const;
    float xFor (juce::Rectangle<float> screen, double frequencyHz) const;
    static float yFor (juce::Rectangle<float> screen, double decibels);

    void paintGrid (juce::Graphics& g, juce::Rectangle<float> screen) const;
    void paintCurve (juce::Graphics& g, juce::Rectangle<float> screen, const FilterResponse& response) const;
    void paintCaptions (juce::Graphics& g, juce::Rectangle<float> screen, double cutoffHz) const;

    const ArtPalette& palette;
    const ArtFonts& fonts;
    juce::NormalisableRange<float> cutoffRange;
    FilterResponse::Shape shape;
    juce::String caption;
};
} // namespace nimbra::art
