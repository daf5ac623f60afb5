#pragma once

#include "ControlPainter.h"

namespace nimbra::art
{
// Draws a vertical fader: the slot and its scale onto the panel, and per frame the lit fill and
// the cap at the value's height.
class FaderPainter : public ControlPainter
{
public:
    // A centred control pictures its value from the middle of its travel, the others from the
    // minimum.
    FaderPainter (const ArtPalette& paletteToUse, bool centredOrigin);

    void paintSocket (juce::Graphics& g, juce::Rectangle<float> area) const override;
    void paintValue (juce::Graphics& g, juce::Rectangle<float> area, double value) const override;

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
    bool centred;
};
} // namespace nimbra::art
