#pragma once

#include "ArtFonts.h"
#include "ArtPalette.h"
#include "editor/EditorLayout.h"

namespace nimbra::art
{
// Draws the editor's keys in the style of the snap switches: a raised, rounded key on the
// panel, with what it stands for on its face. "Freeze" is a large key whose face lights up
// while the memory is held; the action keys carry a glyph, bright while the key can act (undo,
// redo), and the compare keys show which set is the current one.
class KeyPainter
{
public:
    KeyPainter (const ArtPalette& paletteToUse, const ArtFonts& fontsToUse);

    void paint (juce::Graphics& g, juce::Rectangle<float> area, EditorLayout::KeyLook look, bool on) const;

    // The raised key (shadow, body and rim) in the given rectangle.
    static void paintBody (juce::Graphics& g, const ArtPalette& palette, juce::Rectangle<float> key,
                           float corner);
    // A switch's face, lit in both states: faintly while off, fully (with a glow) while on.
    static void paintSwitchFace (juce::Graphics& g, juce::Rectangle<float> face, float corner, bool on);

private:
    void paintFreeze (juce::Graphics& g, juce::Rectangle<float> key, bool on) const;
    void paintArrow (juce::Graphics& g, juce::Rectangle<float> key, bool forwards, bool available) const;
    void paintCompare (juce::Graphics& g, juce::Rectangle<float> key, bool setB) const;
    void paintCopy (juce::Graphics& g, juce::Rectangle<float> key, bool fromB) const;
    void paintLetter (juce::Graphics& g, const juce::String& letter, juce::Rectangle<float> area,
                      juce::Colour colour) const;

    const ArtPalette& palette;
    const ArtFonts& fonts;
};
} // namespace nimbra::art
