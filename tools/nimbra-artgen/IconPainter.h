#pragma once

#include "ArtFonts.h"

namespace nimbra::art
{
// Draws the pictures that do not change with the theme: the two faces of the theme switch and
// the maker's logo, each on a transparent square.
class IconPainter
{
public:
    explicit IconPainter (const ArtFonts& fontsToUse);

    // A dark sun: shown while the light theme is on.
    juce::Image sun (int size) const;
    // A white crescent moon with a star: shown while the dark theme is on.
    juce::Image moon (int size) const;
    // "QL" on a violet badge with a purple drop shadow.
    juce::Image logo (int size) const;

private:
    const ArtFonts& fonts;
};
} // namespace nimbra::art
