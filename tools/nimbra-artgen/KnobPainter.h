#pragma once

#include "ControlPainter.h"

namespace nimbra::art
{
// Draws a rotary knob sweeping 270 degrees: the fixed socket (groove, scale and knob body)
// onto the panel, and per frame the value arc and the pointer over it.
class KnobPainter : public ControlPainter
{
public:
    // A centred control pictures its value from the middle of its travel, the others from the
    // minimum.
    KnobPainter (const ArtPalette& paletteToUse, bool centredOrigin);

    void paintSocket (juce::Graphics& g, juce::Rectangle<float> area) const override;
    void paintValue (juce::Graphics& g, juce::Rectangle<float> area, double value) const override;

private:
    // The circle a knob occupies inside its (possibly oblong) rectangle, and its radii.
    struct Geometry
    {
        juce::Point<float> centre;
        float arcRadius, arcThickness, bodyRadius, tickInner, tickOuter;
    };

    static Geometry geometryFor (juce::Rectangle<float> area);
    static float angleFor (double value);

    void paintScale (juce::Graphics& g, const Geometry& geometry) const;
    void paintBody (juce::Graphics& g, const Geometry& geometry) const;
    void paintArc (juce::Graphics& g, const Geometry& geometry, float fromAngle, float toAngle) const;
    void paintPointer (juce::Graphics& g, const Geometry& geometry, float angle) const;

    const ArtPalette& palette;
    bool centred;
};
} // namespace nimbra::art
