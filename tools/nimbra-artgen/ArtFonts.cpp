/*
 * Reads two font files into typefaces once and hands out fonts from them at a requested height and
 * letter spacing. A missing, empty or unusable font file makes the constructor throw ArtError, so
 * an ArtFonts that exists always holds both faces.
 */
#include "ArtFonts.h"

#include "ArtError.h"

namespace nimbra::art
{
ArtFonts::ArtFonts (const juce::File& regularFile, const juce::File& semiBoldFile)
    : regularFace (load (regularFile))
    , semiBoldFace (load (semiBoldFile))
{
}

juce::Font ArtFonts::regular (float height, float tracking) const
{
    // The tracking argument becomes the font's kerning factor, which spaces letters in proportion
    // to the height.
    return juce::Font (juce::FontOptions (regularFace).withHeight (height).withKerningFactor (tracking));
}

juce::Font ArtFonts::semiBold (float height, float tracking) const
{
    return juce::Font (juce::FontOptions (semiBoldFace).withHeight (height).withKerningFactor (tracking));
}

juce::Typeface::Ptr ArtFonts::load (const juce::File& file)
{
    juce::MemoryBlock data;
    // An empty file counts as unreadable, so no typeface is ever built from zero bytes.
    if (!file.loadFileAsData (data) || data.isEmpty())
        throw ArtError ("cannot read the font " + file.getFullPathName());

    auto face = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    if (face == nullptr)
        throw ArtError ("not a usable font: " + file.getFullPathName());
    return face;
}
} // namespace nimbra::art
