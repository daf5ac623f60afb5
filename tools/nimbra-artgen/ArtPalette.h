#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nimbra::art
{
// The colours of one theme's picture set; both sets share the accent of arcs and lights.
struct ArtPalette
{
    juce::String prefix; // resource name prefix of the set: "Light_" or "Dark_"

    juce::Colour canvasTop, canvasBottom;
    juce::Colour sectionFill, sectionEdge, sectionShadow;
    juce::Colour labelText, titleText, productText;

    juce::Colour groove, tick;
    juce::Colour knobTop, knobBottom, knobRim, knobShadow, pointer;
    juce::Colour arcUnderlay; // keeps the pale accent legible on a pale panel

    juce::Colour screenTop, screenBottom, screenEdge, screenGrid, screenText;
    juce::Colour unlitLight;

    static ArtPalette light();
    static ArtPalette dark();

    static juce::Colour accent();
    static juce::Colour presetGlow();
    // The top of the meters: a warning band, then the light that means 0 dB.
    static juce::Colour warmLight();
    static juce::Colour hotLight();
};
} // namespace nimbra::art
