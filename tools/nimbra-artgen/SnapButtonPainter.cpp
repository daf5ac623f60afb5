/*
 * Paints one state of a snap switch. The key is always 30 pixels square and centred in the given
 * area, whatever the area's size. KeyPainter draws the key body and then its switch face. A cross
 * goes on top only while the switch is on. The palette is held by reference, so it must outlive
 * the painter.
 */
#include "SnapButtonPainter.h"

#include "KeyPainter.h"

namespace nimbra::art
{
namespace
{
    constexpr float keySize = 30.0f;
    constexpr float keyCorner = 6.0f;
    constexpr float faceInset = 4.0f;
    constexpr float faceCorner = 3.0f;
    // The face is the key inset by 4 on each side and the cross box is the face inset by 6 more,
    // so a 30-pixel key gives a 22-pixel face and a 10-pixel cross.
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
    KeyPainter::paintBody (g, palette, key, keyCorner);

    const auto face = key.reduced (faceInset);
    KeyPainter::paintSwitchFace (g, face, faceCorner, on);
    if (on)
        paintCross (g, face);
}

void SnapButtonPainter::paintCross (juce::Graphics& g, juce::Rectangle<float> face) const
{
    const auto box = face.reduced (crossInset);
    // Two separate subpaths, one per diagonal, so the stroke does not join them into a single bent
    // line.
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
