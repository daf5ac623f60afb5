#pragma once

#include "ArtFonts.h"
#include "ArtPalette.h"
#include "FilterResponse.h"

namespace nimbra::art
{
// Draws the small display that pictures a cut filter: its bezel onto the panel, and per frame
// the magnitude response at that frame's cutoff over a logarithmic 10 Hz to 22 kHz axis.
class FilterWindowPainter
{
public:
    FilterWindowPainter (const ArtPalette& paletteToUse, const ArtFonts& fontsToUse);

    void paintSocket (juce::Graphics& g, juce::Rectangle<float> area) const;
    void paintValue (juce::Graphics& g, juce::Rectangle<float> area, const FilterResponse& response,
                     double cutoffHz, const juce::String& caption) const;

    // The cutoff a normalised value stands for, following the parameter's skewed range.
    static double cutoffFor (const char* parameterId, double value);

private:
    static float xFor (juce::Rectangle<float> screen, double frequencyHz);
    static float yFor (juce::Rectangle<float> screen, double decibels);

    void paintGrid (juce::Graphics& g, juce::Rectangle<float> screen) const;
    void paintCurve (juce::Graphics& g, juce::Rectangle<float> screen, const FilterResponse& response) const;
    void paintCaptions (juce::Graphics& g, juce::Rectangle<float> screen, double cutoffHz,
                        const juce::String& caption) const;

    const ArtPalette& palette;
    const ArtFonts& fonts;
};
} // namespace nimbra::art
