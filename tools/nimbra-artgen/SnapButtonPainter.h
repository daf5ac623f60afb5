#pragma once

#include "ArtPalette.h"

namespace nimbra::art
{
// Draws a snap switch: a lit square key, crossed while the switch is on.
class SnapButtonPainter
{
public:
    explicit SnapButtonPainter (const ArtPalette& paletteToUse);

    void paint (juce::Graphics& g, juce::Rectangle<float> area, bool on) const;

private:
    void paintCross (juce::Graphics& g, juce::Rectangle<float> key) const;

    const ArtPalette& palette;
};
} // namespace nimbra::art
