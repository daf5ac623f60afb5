#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nimbra::art
{
// The two Montserrat faces the artwork is lettered in, read from the font files the build
// embeds (the generator runs before the embedded copy exists).
class ArtFonts
{
public:
    ArtFonts (const juce::File& regularFile, const juce::File& semiBoldFile);

    juce::Font regular (float height, float tracking = 0.0f) const;
    juce::Font semiBold (float height, float tracking = 0.0f) const;

private:
    static juce::Typeface::Ptr load (const juce::File& file);

    juce::Typeface::Ptr regularFace, semiBoldFace;
};
} // namespace nimbra::art
