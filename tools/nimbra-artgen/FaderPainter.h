#pragma once

#include "ArtPalette.h"
#include "PanelLayout.h"

namespace nimbra::art
{
// Draws a vertical fader: the slot and its scale onto the panel, and per frame the lit fill and
// the cap at the value's height.
class FaderPainter
{
public:
    explicit FaderPainter (const ArtPalette& paletteToUse);

    void paintSocket (juce::Graphics& g, juce::Rectangle<float> area) const;
    void paintValue (juce::Graphics& g, juce::Rectangle<float> area, double value,
                     PanelLayout::Origin origin) const;

private:
    // The cap's travel: its centre is at `top` for the maximum and at `bottom` for the minimum.
    struct Geometry
    {
        float centreX, top, bottom, capWidth, capHeight;

        float yFor (double value) const;
    };

    static Geometry geometryFor (juce::Rectangle<float> area);
    void paintCap (juce::Graphics& g, const Geometry& geometry, float y) const;

    const ArtPalette& palette;
};
} // namespace nimbra::art
