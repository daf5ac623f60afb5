#pragma once

#include "ArtFonts.h"
#include "ArtPalette.h"
#include "ArtWriter.h"
#include "editor/EditorLayout.h"

namespace nimbra::art
{
// Paints every picture the editor embeds, under its resource file name: per theme the panel,
// the control strips, the meter strips and the snap switches; once the icons and the logo.
class ArtGenerator
{
public:
    ArtGenerator (const ArtFonts& fontsToUse, const ArtWriter& writerToUse);

    void writeTheme (const ArtPalette& palette) const;
    void writeUnthemed() const;

private:
    juce::Image controlStrip (const ArtPalette& palette, const juce::Image& panel,
                              const EditorLayout::StripPicture& picture) const;
    void writeMeters (const ArtPalette& palette, const juce::Image& panel) const;
    void writeSnapButtons (const ArtPalette& palette, const juce::Image& panel) const;
    void writeKeys (const ArtPalette& palette, const juce::Image& panel) const;

    const ArtFonts& fonts;
    const ArtWriter& writer;
};
} // namespace nimbra::art
