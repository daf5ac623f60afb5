/*
 * Paints the editor's keys. Each key is trimmed out of its area, leaving room for a shadow that
 * falls downwards. It then gets a raised, rounded body, followed by a face that depends on its
 * look. paint is the entry point: it picks the corner radius from the look and passes to exactly
 * one face painter. Its on flag means something different for each look: lit for freeze, available
 * for undo and redo, set B current for compare, and copying from B for copy. paintBody and
 * paintSwitchFace are static and public and take their colours as arguments, so they can be called
 * without a KeyPainter instance. Every colour except the accent comes from the stored palette; the
 * accent is read statically from ArtPalette.
 */
#include "KeyPainter.h"

namespace nimbra::art
{
namespace
{
    // Room around the key for its drop shadow, which falls downwards.
    constexpr float sideMargin = 5.0f;
    // The bottom margin is the largest because the shadow is offset 3 px downwards with a 6 px
    // radius. A 60 by 40 area gives a key of 50 by 30.
    constexpr float topMargin = 3.0f;
    constexpr float bottomMargin = 7.0f;
    constexpr float keyCorner = 7.0f;
    constexpr float freezeCorner = 16.0f;
    constexpr int shadowRadius = 6;
    constexpr int shadowOffset = 3;

    constexpr float faceInset = 5.0f;
    constexpr float faceCorner = 4.0f;
    constexpr float freezeFaceInset = 9.0f;
    constexpr float freezeFaceCorner = 10.0f;
    constexpr float unlitFaceAlpha = 0.3f;
    constexpr float glowSpread = 6.0f;
    constexpr float glowAlpha = 0.3f;

    // The snowflake: six arms with a pair of branches each, in proportions of the face.
    constexpr int snowflakeArms = 6;
    // An arm reaches 0.34 of the face's smaller side, so the whole flake spans 0.68 of that side.
    constexpr float armRatio = 0.34f;
    constexpr float branchAtRatio = 0.6f;
    constexpr float branchRatio = 0.32f;
    constexpr float branchAngle = 0.7f;
    constexpr float flakeThicknessRatio = 0.045f;
    constexpr float unlitGlyphAlpha = 0.55f;

    // The undo and redo arrows: most of a circle, ending in a head.
    constexpr float arrowRadiusRatio = 0.27f;
    // The arc starts 135 degrees from the top and sweeps 225 degrees, leaving a 135-degree gap at
    // the bottom.
    constexpr float arrowStart = 0.75f * juce::MathConstants<float>::pi;
    constexpr float arrowSweep = 1.25f * juce::MathConstants<float>::pi;
    constexpr float arrowThicknessRatio = 0.09f;
    constexpr float arrowHeadRatio = 0.2f;
    constexpr float unavailableAlpha = 0.28f;

    constexpr float letterHeightRatio = 0.5f;
    constexpr float letterTracking = 0.02f;
    constexpr float inactiveLetterAlpha = 0.45f;
    constexpr float dividerInsetRatio = 0.22f;
    constexpr float copyArrowWidthRatio = 0.22f;
    constexpr float copyArrowThicknessRatio = 0.055f;

    juce::PathStrokeType roundStroke (float thickness)
    {
        return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }
} // namespace

KeyPainter::KeyPainter (const ArtPalette& paletteToUse, const ArtFonts& fontsToUse)
    : palette (paletteToUse)
    , fonts (fontsToUse)
{
}

void KeyPainter::paintBody (juce::Graphics& g, const ArtPalette& keyPalette, juce::Rectangle<float> key,
                            float corner)
{
    // The order matters: the shadow first, then the vertical gradient body over it, then a 1 px
    // rim stroked on top.
    juce::Path outline;
    outline.addRoundedRectangle (key, corner);
    juce::DropShadow (keyPalette.knobShadow, shadowRadius, { 0, shadowOffset }).drawForPath (g, outline);
    g.setGradientFill (juce::ColourGradient::vertical (keyPalette.knobTop, key.getY(), keyPalette.knobBottom,
                                                       key.getBottom()));
    g.fillPath (outline);
    g.setColour (keyPalette.knobRim);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void KeyPainter::paintSwitchFace (juce::Graphics& g, juce::Rectangle<float> face, float corner, bool on)
{
    if (on)
    {
        // The glow is drawn before the face and grows its corner by the same spread, so the halo's
        // rounding stays concentric with the face.
        g.setColour (ArtPalette::accent().withAlpha (glowAlpha));
        g.fillRoundedRectangle (face.expanded (glowSpread), corner + glowSpread);
    }
    // withMultipliedAlpha scales whatever alpha the accent already has, so the unlit face is 0.3
    // as opaque as the lit one.
    g.setColour (on ? ArtPalette::accent() : ArtPalette::accent().withMultipliedAlpha (unlitFaceAlpha));
    g.fillRoundedRectangle (face, corner);
}

void KeyPainter::paint (juce::Graphics& g, juce::Rectangle<float> area, EditorLayout::KeyLook look,
                        bool on) const
{
    const auto key = area.withTrimmedLeft (sideMargin)
                         .withTrimmedRight (sideMargin)
                         .withTrimmedTop (topMargin)
                         .withTrimmedBottom (bottomMargin);
    using enum EditorLayout::KeyLook;
    // Only freeze gets the larger 16 px corner; every other look uses 7 px.
    paintBody (g, palette, key, look == freeze ? freezeCorner : keyCorner);
    // The switch names every look and has no default, so a new look would draw only the bare body.
    switch (look)
    {
        case freeze:
            paintFreeze (g, key, on);
            break;
        case undo:
        case redo:
            paintArrow (g, key, look == redo, on);
            break;
        case compare:
            paintCompare (g, key, on);
            break;
        case copy:
            paintCopy (g, key, on);
            break;
    }
}

// The face lights up while the memory is held; the snowflake is drawn dark into a lit face.
void KeyPainter::paintFreeze (juce::Graphics& g, juce::Rectangle<float> key, bool on) const
{
    const auto face = key.reduced (freezeFaceInset);
    paintSwitchFace (g, face, freezeFaceCorner, on);

    // Using the smaller side of the face keeps the flake inside the face whatever the face's
    // shape.
    const auto size = std::min (face.getWidth(), face.getHeight());
    const auto centre = face.getCentre();
    juce::Path flake;
    for (int arm = 0; arm < snowflakeArms; ++arm)
    {
        const auto angle = juce::MathConstants<float>::twoPi * static_cast<float> (arm) / snowflakeArms;
        const auto tip = centre.getPointOnCircumference (size * armRatio, angle);
        flake.startNewSubPath (centre);
        flake.lineTo (tip);
        // The branches leave each arm 60% of the way out. Each is 0.32 of the arm long and splits
        // off 0.7 rad to either side. For a 40 px face the arm is 13.6 px, the branch root is 8.16
        // px out and each branch is about 4.35 px long.
        const auto branchRoot = centre.getPointOnCircumference (size * armRatio * branchAtRatio, angle);
        for (const auto side : { -1.0f, 1.0f })
        {
            flake.startNewSubPath (branchRoot);
            flake.lineTo (branchRoot.getPointOnCircumference (size * armRatio * branchRatio,
                                                              angle + side * branchAngle));
        }
    }
    // On a lit face the flake takes screenBottom, which stands out against the accent. Unlit, it
    // uses the pointer colour at 0.55 alpha.
    g.setColour (on ? palette.screenBottom : palette.pointer.withAlpha (unlitGlyphAlpha));
    g.strokePath (flake, roundStroke (size * flakeThicknessRatio));
}

// Undo turns back (anticlockwise, its head on the left), redo forwards.
void KeyPainter::paintArrow (juce::Graphics& g, juce::Rectangle<float> key, bool forwards,
                             bool available) const
{
    const auto size = std::min (key.getWidth(), key.getHeight());
    const auto radius = size * arrowRadiusRatio;
    // The arc's centre is lowered by a fifth of the radius below the key's centre.
    const auto centre = key.getCentre().translated (0.0f, radius * 0.2f);
    // Angles run clockwise from the top: undo starts low on the right and turns anticlockwise
    // over the top to the left; redo is its mirror image.
    const auto direction = forwards ? 1.0f : -1.0f;
    // Undo (direction -1) starts at 0.75π and ends at -0.5π, which is nine o'clock. Redo starts at
    // -0.75π and ends at 0.5π, which is three o'clock.
    const auto start = -direction * arrowStart;
    const auto end = start + direction * arrowSweep;

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, start, end, true);
    const auto tip = centre.getPointOnCircumference (radius, end);
    // The tangent is the direction of travel at the tip. For undo, ending at -0.5π, it works out
    // to -π, pointing straight down. The barbs at ±0.8π from it point back along the arc, 36
    // degrees to either side.
    const auto tangent = end + direction * juce::MathConstants<float>::halfPi;
    const auto head = size * arrowHeadRatio;
    juce::Path arrowHead;
    arrowHead.startNewSubPath (
        tip.getPointOnCircumference (head, tangent + juce::MathConstants<float>::pi * 0.8f));
    arrowHead.lineTo (tip);
    arrowHead.lineTo (tip.getPointOnCircumference (head, tangent - juce::MathConstants<float>::pi * 0.8f));

    // An arrow that cannot act is drawn in the same colour at 0.28 alpha.
    g.setColour (palette.pointer.withAlpha (available ? 1.0f : unavailableAlpha));
    const auto stroke = roundStroke (size * arrowThicknessRatio);
    g.strokePath (arc, stroke);
    g.strokePath (arrowHead, stroke);
}

// Two halves, A and B, the current one lit.
void KeyPainter::paintCompare (juce::Graphics& g, juce::Rectangle<float> key, bool setB) const
{
    // The key is split into equal halves. Only the current half gets an accent face, inset by 5
    // px.
    auto left = key.withWidth (key.getWidth() * 0.5f);
    auto right = left.withX (left.getRight());
    const auto lit = (setB ? right : left).reduced (faceInset);
    g.setColour (ArtPalette::accent());
    g.fillRoundedRectangle (lit, faceCorner);

    g.setColour (palette.knobRim);
    // drawVerticalLine takes a whole-pixel x. The divider covers the middle 56% of the key's
    // height.
    g.drawVerticalLine (juce::roundToInt (left.getRight()), key.getY() + key.getHeight() * dividerInsetRatio,
                        key.getBottom() - key.getHeight() * dividerInsetRatio);

    const auto inactive = palette.pointer.withAlpha (inactiveLetterAlpha);
    // The current set's letter is drawn in screenBottom over the lit half; the other letter uses
    // the pointer colour at 0.45 alpha.
    paintLetter (g, "A", left, setB ? inactive : palette.screenBottom);
    paintLetter (g, "B", right, setB ? palette.screenBottom : inactive);
}

// The current set, an arrow, the other set.
void KeyPainter::paintCopy (juce::Graphics& g, juce::Rectangle<float> key, bool fromB) const
{
    const auto third = key.getWidth() / 3.0f;
    // The letters sit in the outer thirds, each nudged towards the centre by 15% of a third. On a
    // 90 px key each moves 4.5 px inwards.
    paintLetter (g, fromB ? "B" : "A", key.withWidth (third).translated (third * 0.15f, 0.0f),
                 palette.pointer);
    paintLetter (g, fromB ? "A" : "B", key.withTrimmedLeft (2.0f * third).translated (-third * 0.15f, 0.0f),
                 palette.pointer);

    const auto centre = key.getCentre();
    // The arrow's shaft is 0.22 of the key's width and its head is 0.6 of half the shaft. On a 90
    // px key that is a 19.8 px shaft with 5.94 px barbs.
    const auto halfWidth = key.getWidth() * copyArrowWidthRatio * 0.5f;
    const auto headSize = halfWidth * 0.6f;
    juce::Path arrow;
    arrow.startNewSubPath (centre.translated (-halfWidth, 0.0f));
    arrow.lineTo (centre.translated (halfWidth, 0.0f));
    arrow.startNewSubPath (centre.translated (halfWidth - headSize, -headSize));
    arrow.lineTo (centre.translated (halfWidth, 0.0f));
    arrow.lineTo (centre.translated (halfWidth - headSize, headSize));
    g.setColour (palette.pointer);
    g.strokePath (arrow, roundStroke (key.getHeight() * copyArrowThicknessRatio));
}

void KeyPainter::paintLetter (juce::Graphics& g, const juce::String& letter, juce::Rectangle<float> area,
                              juce::Colour colour) const
{
    g.setColour (colour);
    // The letter is half the height of its area tall.
    g.setFont (fonts.semiBold (area.getHeight() * letterHeightRatio, letterTracking));
    g.drawText (letter, area, juce::Justification::centred, false);
}
} // namespace nimbra::art
