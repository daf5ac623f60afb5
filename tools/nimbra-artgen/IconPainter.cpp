/*
 * Paints the icons that stay the same across themes, each into its own square image. Every size
 * comes from a single side length, so the shapes keep their proportions at any size. Each method
 * makes its own transparent image, draws into it through a local Graphics context and returns it.
 * The only state they share is the font source used for the logo lettering. The sun is a disc with
 * stroked rays, the moon is a crescent cut from two circles plus a star, and the logo is a
 * shadowed gradient badge with centred white letters.
 */
#include "IconPainter.h"

namespace nimbra::art
{
namespace
{
    // Proportions of the icon's side.
    constexpr float sunDiscRatio = 0.19f;
    // The rays start outside the disc and end inside the half side, even with their round caps
    // added. For a 100 px icon the disc has a radius of 19 px and each ray runs from 28 to 40 px
    // out; the 6.5 px caps reach from about 25 to 43 px, short of the edge at 50.
    constexpr float rayInnerRatio = 0.28f;
    constexpr float rayOuterRatio = 0.4f;
    constexpr float rayThicknessRatio = 0.065f;
    constexpr int rayCount = 8;
    const juce::Colour sunColour { 0xff2b3039 };

    constexpr float moonRadiusRatio = 0.3f;
    constexpr float biteRadiusRatio = 0.25f;
    // The bite sits up and to the right of the moon's centre (a negative y is upwards), so the
    // crescent opens towards the upper right, where the star is placed.
    constexpr float biteOffsetXRatio = 0.16f;
    constexpr float biteOffsetYRatio = -0.12f;
    constexpr float moonCentreXRatio = 0.44f;
    constexpr float moonCentreYRatio = 0.54f;
    constexpr float starCentreXRatio = 0.72f;
    constexpr float starCentreYRatio = 0.27f;
    constexpr float starOuterRatio = 0.11f;
    constexpr float starInnerRatio = 0.045f;
    constexpr int starPoints = 5;

    constexpr float badgeInsetRatio = 0.14f;
    constexpr float badgeLiftRatio = 0.04f;
    constexpr float badgeCornerRatio = 0.22f;
    constexpr float monogramHeightRatio = 0.4f;
    constexpr float monogramTracking = -0.02f;
    constexpr int shadowRadius = 7;
    constexpr int shadowOffset = 3;
    const juce::Colour badgeTop { 0xff8b5cf6 };
    const juce::Colour badgeBottom { 0xff4c1d95 };
    const juce::Colour logoShadow { 0xcc7c3aed };

    juce::Image transparentSquare (int size)
    {
        // The true argument clears the pixels, so everything left unpainted stays fully
        // transparent. The software image type keeps the pixels in ordinary memory.
        return juce::Image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    }
} // namespace

IconPainter::IconPainter (const ArtFonts& fontsToUse)
    : fonts (fontsToUse)
{
}

juce::Image IconPainter::sun (int size) const
{
    auto image = transparentSquare (size);
    juce::Graphics g (image);
    const auto side = static_cast<float> (size);
    const auto centre = juce::Point<float> (side, side) * 0.5f;
    g.setColour (sunColour);
    g.fillEllipse (
        juce::Rectangle<float> (side * sunDiscRatio * 2.0f, side * sunDiscRatio * 2.0f).withCentre (centre));

    juce::Path rays;
    for (int i = 0; i < rayCount; ++i)
    {
        // The eight rays are 45 degrees apart. The first points straight up, because JUCE measures
        // these angles clockwise from twelve o'clock.
        const auto angle = juce::MathConstants<float>::twoPi * static_cast<float> (i) / rayCount;
        // Each ray is its own subpath, so the stroke never joins one ray to the next.
        rays.startNewSubPath (centre.getPointOnCircumference (side * rayInnerRatio, angle));
        rays.lineTo (centre.getPointOnCircumference (side * rayOuterRatio, angle));
    }
    g.strokePath (rays, juce::PathStrokeType (side * rayThicknessRatio, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
    return image;
}

juce::Image IconPainter::moon (int size) const
{
    auto image = transparentSquare (size);
    juce::Graphics g (image);
    const auto side = static_cast<float> (size);
    const juce::Point<float> centre { side * moonCentreXRatio, side * moonCentreYRatio };
    const auto disc = juce::Rectangle<float> (side * moonRadiusRatio * 2.0f, side * moonRadiusRatio * 2.0f)
                          .withCentre (centre);
    const auto bite = juce::Rectangle<float> (side * biteRadiusRatio * 2.0f, side * biteRadiusRatio * 2.0f)
                          .withCentre (centre.translated (side * biteOffsetXRatio, side * biteOffsetYRatio));

    // Inside the disc, the even-odd rule leaves exactly the disc minus the bite: the crescent.
    juce::Path crescent;
    crescent.addEllipse (disc);
    crescent.addEllipse (bite);
    crescent.setUsingNonZeroWinding (false);
    juce::Path discOutline;
    discOutline.addEllipse (disc);

    g.setColour (juce::Colours::white);
    // The even-odd fill would also paint the part of the bite that lies outside the disc, so the
    // fill is clipped to the disc. Saving and restoring the state keeps the star that follows
    // unclipped.
    g.saveState();
    g.reduceClipRegion (discOutline);
    g.fillPath (crescent);
    g.restoreState();

    juce::Path star;
    // addStar takes the inner radius before the outer one; these give a five-pointed star whose
    // inner points lie at about 0.4 of its outer radius.
    star.addStar ({ side * starCentreXRatio, side * starCentreYRatio }, starPoints, side * starInnerRatio,
                  side * starOuterRatio);
    g.fillPath (star);
    return image;
}

juce::Image IconPainter::logo (int size) const
{
    auto image = transparentSquare (size);
    juce::Graphics g (image);
    const auto side = static_cast<float> (size);
    // The badge is inset by 0.14 of the side and then lifted by 0.04. This leaves more room below
    // it, where the shadow falls. For a 100 px icon the badge is 72 px square and starts at (14,
    // 10).
    const auto badge = juce::Rectangle<float> (side, side)
                           .reduced (side * badgeInsetRatio)
                           .translated (0.0f, -side * badgeLiftRatio);
    juce::Path outline;
    outline.addRoundedRectangle (badge, side * badgeCornerRatio);

    // The shadow is drawn first so that the badge covers its inner part. Its radius and offset are
    // fixed pixel counts and do not scale with the icon.
    juce::DropShadow (logoShadow, shadowRadius, { 0, shadowOffset }).drawForPath (g, outline);
    g.setGradientFill (
        juce::ColourGradient (badgeTop, badge.getTopLeft(), badgeBottom, badge.getBottomRight(), false));
    g.fillPath (outline);

    g.setColour (juce::Colours::white);
    // The letters are 0.4 of the side tall, and the negative tracking draws them slightly closer
    // together.
    g.setFont (fonts.semiBold (side * monogramHeightRatio, monogramTracking));
    g.drawText ("QL", badge, juce::Justification::centred, false);
    return image;
}
} // namespace nimbra::art
