#pragma once

#include "ArtFonts.h"
#include "ArtPalette.h"
#include "PanelSections.h"
#include "editor/EditorLayout.h"

namespace nimbra::art
{
// Paints the whole 1800 x 960 panel of one theme: header, sections, every control's socket and
// label, and the places where the meters, switches, logo and preset bar sit. The film strips
// are cut from this picture before the moving parts are drawn, so they blend into it exactly.
class BackgroundPainter
{
public:
    BackgroundPainter (const ArtPalette& paletteToUse, const ArtFonts& fontsToUse);

    juce::Image paint() const;

private:
    void paintCanvas (juce::Graphics& g) const;
    void paintHeader (juce::Graphics& g) const;
    void paintSection (juce::Graphics& g, const PanelSections::Section& section) const;
    void paintControlSocket (juce::Graphics& g, const EditorLayout::StripPicture& picture) const;
    void paintControlLabel (juce::Graphics& g, const EditorLayout::StripPicture& picture) const;
    void paintSnapSockets (juce::Graphics& g) const;
    void paintKeyCaptions (juce::Graphics& g) const;
    void paintMeterSockets (juce::Graphics& g) const;
    void paintThemeSwitchSocket (juce::Graphics& g) const;
    void paintPresetSlot (juce::Graphics& g) const;
    void paintLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> under,
                     float height) const;

    const ArtPalette& palette;
    const ArtFonts& fonts;
};
} // namespace nimbra::art
