/*
 * Paints a rotary knob in two layers that share one geometry. paintSocket draws the parts that
 * never move: the groove arc, the tick scale and the body. paintValue draws the parts that change
 * with the value: the lit arc and the pointer. Both build a Geometry from the area through
 * geometryFor, so the layers line up when they are given the same rectangle. A value maps linearly
 * to an angle over a 270-degree sweep. Depending on the centred flag, the lit arc starts either at
 * the beginning of the sweep or at its top.
 */
#include "KnobPainter.h"

namespace nimbra::art
{
namespace
{
    // Angles run clockwise from twelve o'clock, so the 90 degrees left at the bottom form the
    // knob's gap.
    constexpr float sweepStart = -0.75f * juce::MathConstants<float>::pi; // 7:30 on a clock face
    constexpr float sweepEnd = 0.75f * juce::MathConstants<float>::pi;    // 4:30

    // Proportions of the knob's diameter, so every size looks like the same instrument.
    constexpr float arcRadiusRatio = 0.405f;
    constexpr float arcThicknessRatio = 0.042f;
    // The minimum takes over below a diameter of about 119 px, where 0.042 of the diameter falls
    // below 5.
    constexpr float minArcThickness = 5.0f;
    constexpr float bodyRadiusRatio = 0.3f;
    constexpr float tickGapRatio = 0.035f;
    constexpr float tickLengthRatio = 0.03f;
    constexpr float tickThickness = 1.6f;
    constexpr int tickCount = 11;

    constexpr float shadowOffsetRatio = 0.06f;
    constexpr float shadowRadiusRatio = 0.22f;
    constexpr float rimThickness = 1.2f;
    constexpr float capInsetRatio = 0.82f;
    constexpr float pointerInnerRatio = 0.42f;
    constexpr float pointerOuterRatio = 0.84f;
    constexpr float pointerThicknessRatio = 0.075f;
    constexpr float underlayGrowth = 2.0f;
    constexpr float glowGrowth = 6.0f;
    constexpr float glowAlpha = 0.22f;

    juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
    {
        return centre.getPointOnCircumference (radius, angle);
    }

    juce::Path arcPath (juce::Point<float> centre, float radius, float fromAngle, float toAngle)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
        return arc;
    }
} // namespace

KnobPainter::KnobPainter (const ArtPalette& paletteToUse, bool centredOrigin)
    : palette (paletteToUse)
    , centred (centredOrigin)
{
}

void KnobPainter::paintSocket (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto geometry = geometryFor (area);
    g.setColour (palette.groove);
    g.strokePath (arcPath (geometry.centre, geometry.arcRadius, sweepStart, sweepEnd),
                  juce::PathStrokeType (geometry.arcThickness, juce::PathStrokeType::curved,
                                        juce::PathStrokeType::rounded));
    paintScale (g, geometry);
    paintBody (g, geometry);
}

void KnobPainter::paintValue (juce::Graphics& g, juce::Rectangle<float> area, double value) const
{
    const auto geometry = geometryFor (area);
    const auto angle = angleFor (value);
    // The sweep is symmetric about the top, so an angle of 0 is mid-travel. On a centred knob, a
    // value of 0.5 maps to exactly that angle.
    const auto originAngle = centred ? 0.0f : sweepStart;
    // When the value sits at the origin, no arc is drawn at all. jmin and jmax order the two
    // angles, so the arc always runs clockwise. For a centred knob, a value of 0.2 gives an angle
    // of -0.45π and an arc from -0.45π to 0.
    if (!juce::approximatelyEqual (angle, originAngle))
        paintArc (g, geometry, juce::jmin (originAngle, angle), juce::jmax (originAngle, angle));
    paintPointer (g, geometry, angle);
}

KnobPainter::Geometry KnobPainter::geometryFor (juce::Rectangle<float> area)
{
    const auto diameter = juce::jmin (area.getWidth(), area.getHeight());
    const auto arcRadius = diameter * arcRadiusRatio;
    // For a 100 px diameter, the arc radius is 40.5 with a 5 px stroke, so its outer edge is at
    // 43. The ticks run from 44 to 47, and the body radius is 30.
    const auto tickInner = arcRadius + diameter * tickGapRatio;
    return {
        area.getCentre(),           arcRadius, juce::jmax (minArcThickness, diameter * arcThicknessRatio),
        diameter * bodyRadiusRatio, tickInner, tickInner + diameter * tickLengthRatio
    };
}

float KnobPainter::angleFor (double value)
{
    // A value of 0 gives the start of the sweep, 1 gives its end, and 0.5 gives straight up.
    return sweepStart + static_cast<float> (value) * (sweepEnd - sweepStart);
}

void KnobPainter::paintScale (juce::Graphics& g, const Geometry& geometry) const
{
    g.setColour (palette.tick);
    for (int i = 0; i < tickCount; ++i)
    {
        // Dividing by tickCount - 1 puts the first and last ticks on the two ends of the sweep.
        // The 11 ticks come out 27 degrees apart.
        const auto angle = sweepStart + (sweepEnd - sweepStart) * static_cast<float> (i) / (tickCount - 1);
        g.drawLine ({ onCircle (geometry.centre, geometry.tickInner, angle),
                      onCircle (geometry.centre, geometry.tickOuter, angle) },
                    tickThickness);
    }
}

void KnobPainter::paintBody (juce::Graphics& g, const Geometry& geometry) const
{
    const auto radius = geometry.bodyRadius;
    const auto body = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (geometry.centre);
    juce::Path outline;
    outline.addEllipse (body);

    // The shadow scales with the body's diameter. A 30 px body radius gives a blur radius of
    // round(13.2), which is 13, and an offset of round(3.6), which is 4.
    const auto shadowRadius = juce::roundToInt (radius * shadowRadiusRatio * 2.0f);
    const auto shadowOffset = juce::roundToInt (radius * shadowOffsetRatio * 2.0f);
    juce::DropShadow (palette.knobShadow, shadowRadius, { 0, shadowOffset }).drawForPath (g, outline);

    g.setGradientFill (
        juce::ColourGradient::vertical (palette.knobTop, body.getY(), palette.knobBottom, body.getBottom()));
    g.fillPath (outline);

    // A slightly smaller cap with the gradient reversed reads as a machined top face.
    const auto cap =
        body.withSizeKeepingCentre (body.getWidth() * capInsetRatio, body.getHeight() * capInsetRatio);
    g.setGradientFill (
        juce::ColourGradient::vertical (palette.knobBottom, cap.getY(), palette.knobTop, cap.getBottom()));
    g.fillEllipse (cap);

    g.setColour (palette.knobRim);
    // The rim ellipse is pulled in by half its thickness, so the stroke stays inside the body's
    // outline.
    g.drawEllipse (body.reduced (rimThickness * 0.5f), rimThickness);
}

void KnobPainter::paintArc (juce::Graphics& g, const Geometry& geometry, float fromAngle, float toAngle) const
{
    const auto arc = arcPath (geometry.centre, geometry.arcRadius, fromAngle, toAngle);
    const auto stroke = [&] (float thickness)
    { return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };

    // The three strokes are drawn widest first and each one covers the middle of the one before.
    // What shows is a 3 px glow halo on each side, a 1 px underlay border, and the accent arc on
    // top.
    g.setColour (ArtPalette::accent().withMultipliedAlpha (glowAlpha));
    g.strokePath (arc, stroke (geometry.arcThickness + glowGrowth));
    g.setColour (palette.arcUnderlay);
    g.strokePath (arc, stroke (geometry.arcThickness + underlayGrowth));
    g.setColour (ArtPalette::accent());
    g.strokePath (arc, stroke (geometry.arcThickness));
}

void KnobPainter::paintPointer (juce::Graphics& g, const Geometry& geometry, float angle) const
{
    // The pointer runs from 42% to 84% of the body radius. Its stroke is 0.075 of that radius
    // thick, with rounded ends.
    const juce::Line<float> pointer {
        onCircle (geometry.centre, geometry.bodyRadius * pointerInnerRatio, angle),
        onCircle (geometry.centre, geometry.bodyRadius * pointerOuterRatio, angle)
    };
    juce::Path path;
    path.startNewSubPath (pointer.getStart());
    path.lineTo (pointer.getEnd());
    g.setColour (palette.pointer);
    g.strokePath (path, juce::PathStrokeType (geometry.bodyRadius * pointerThicknessRatio,
                                              juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace nimbra::art
