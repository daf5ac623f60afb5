#include "SnapButtonPainter.h"

namespace nimbra::art
{
namespace
{
    constexpr float keySize = 30.0f;
    constexpr float keyCorner = 6.0f;
    constexpr float faceInset = 4.0f;
    constexpr float faceCorner = 3.0f;
    constexpr int shadowRadius = 6;
    constexpr int shadowOffset = 3;
    constexpr float offFaceAlpha = 0.3f;
    constexpr float glowSpread = 5.0f;
    constexpr float glowAlpha = 0.3f;
    constexpr float crossInset = 6.0f;
    constexpr float crossThickness = 2.6f;
} // namespace

SnapButtonPainter::SnapButtonPainter (const ArtPalette& paletteToUse)
    : palette (paletteToUse)
{
}

void SnapButtonPainter::paint (juce::Graphics& g, juce::Rectangle<float> area, bool on) const
{
    const auto key = juce::Rectangle<float> (keySize, keySize).withCentre (area.getCentre());
    juce::Path outline;
    outline.addRoundedRectangle (key, keyCorner);
    juce::DropShadow (palette.knobShadow, shadowRadius, { 0, shadowOffset }).drawForPath (g, outline);
    g.setGradientFill (
        juce::ColourGradient::vertical (palette.knobTop, key.getY(), palette.knobBottom, key.getBottom()));
    g.fillPath (outline);
    g.setColour (palette.knobRim);
    g.strokePath (outline, juce::PathStrokeType (1.0f));

    // The face is lit in both states: faintly while off, fully (with a glow) while on.
    const auto face = key.reduced (faceInset);
    if (on)
    {
        g.setColour (ArtPalette::accent().withAlpha (glowAlpha));
        g.fillRoundedRectangle (face.expanded (glowSpread), faceCorner + glowSpread);
    }
    g.setColour (on ? ArtPalette::accent() : ArtPalette::accent().withMultipliedAlpha (offFaceAlpha));
    g.fillRoundedRectangle (face, faceCorner);
    if (on)
        paintCross (g, face);
}

void SnapButtonPainter::paintCross (juce::Graphics& g, juce::Rectangle<float> face) const
{
    const auto box = face.reduced (crossInset);
    juce::Path cross;
    cross.startNewSubPath (box.getTopLeft());
    cross.lineTo (box.getBottomRight());
    cross.startNewSubPath (box.getTopRight());
    cross.lineTo (box.getBottomLeft());
    g.setColour (palette.screenBottom);
    g.strokePath (cross, juce::PathStrokeType (crossThickness, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
}
} // namespace nimbra::art
