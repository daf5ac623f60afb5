#pragma once

#include "ArtPalette.h"

namespace nimbra::art
{
// Draws a level meter: a column of twelve lights in a dark housing, lit from the bottom up.
class MeterPainter
{
public:
    static constexpr int lightCount = 12;

    explicit MeterPainter (const ArtPalette& paletteToUse);

    void paint (juce::Graphics& g, juce::Rectangle<float> area, int litLights) const;

private:
    // Green through most of the range, a warning band near the top and the 0 dB light.
    static juce::Colour colourOfLight (int indexFromBottom);
    void paintLight (juce::Graphics& g, juce::Rectangle<float> light, juce::Colour colour, bool lit) const;

    const ArtPalette& palette;
};
} // namespace nimbra::art
