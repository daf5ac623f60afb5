/*
 * Builds SVG documents by joining strings. Small helpers write path commands that each end in a
 * space. arrow fills and round-strokes a triangle. die draws a rounded square with three circular
 * subpaths that the even-odd fill rule turns into holes.
 */
#include "SvgIcons.h"

namespace nimbra::art
{
namespace
{
    constexpr int arrowWidth = 256;
    constexpr int arrowHeight = 512;
    // The triangle's corners, for the left-pointing arrow; the right one mirrors x.
    constexpr int arrowBackX = 192;
    constexpr int arrowTipX = 64;
    constexpr int arrowTopY = 128;
    constexpr int arrowBottomY = 384;
    // A round join as wide as this rounds the corners without changing the shape's size much.
    constexpr int arrowCornerStroke = 56;

    constexpr int dieView = 1024;
    constexpr int dieMargin = 96;
    constexpr int dieCorner = 176;
    constexpr int pipRadius = 84;
    constexpr int pipOffset = 212; // from the centre along each axis, for the outer two pips

    juce::String svgDocument (int width, int height, const juce::String& body)
    {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + juce::String (width) + "\" height=\"" +
               juce::String (height) + "\" viewBox=\"0 0 " + juce::String (width) + " " +
               juce::String (height) + "\">\n  " + body + "\n</svg>\n";
    }

    juce::String point (int x, int y)
    {
        return juce::String (x) + " " + juce::String (y);
    }

    // A circular arc from the current point to (x, y), with no rotation and sweep flag 1. largeArc
    // chooses the longer of the two possible arcs.
    juce::String arc (int radius, int x, int y, bool largeArc = false)
    {
        return "A " + juce::String (radius) + " " + juce::String (radius) + " 0 " + (largeArc ? "1" : "0") +
               " 1 " + point (x, y) + " ";
    }

    juce::String roundedSquare (int from, int to, int corner)
    {
        // Drawn clockwise with y pointing down. For 96 to 928 with corner 176, it starts at (272,
        // 96), runs to x 752, then arcs to (928, 272), and so on round the square.
        return "M " + point (from + corner, from) + " H " + juce::String (to - corner) + " " +
               arc (corner, to, from + corner) + "V " + juce::String (to - corner) + " " +
               arc (corner, to - corner, to) + "H " + juce::String (from + corner) + " " +
               arc (corner, from, to - corner) + "V " + juce::String (from + corner) + " " +
               arc (corner, from + corner, from) + "Z ";
    }

    juce::String circle (int cx, int cy, int radius)
    {
        // Two half circles, each with the large-arc flag. A single arc cannot close a circle,
        // because its start and end points would coincide.
        return "M " + point (cx - radius, cy) + " " + arc (radius, cx + radius, cy, true) +
               arc (radius, cx - radius, cy, true) + "Z ";
    }
} // namespace

juce::String SvgIcons::arrow (Direction direction)
{
    // Mirrors about the view box: the right arrow puts its back at 256 - 192 = 64 and its tip at
    // 256 - 64 = 192. Both tips sit at y 256.
    const auto x = [direction] (int leftX)
    { return direction == Direction::left ? leftX : arrowWidth - leftX; };
    const auto path = "M " + point (x (arrowBackX), arrowTopY) + " L " +
                      point (x (arrowBackX), arrowBottomY) + " L " + point (x (arrowTipX), arrowHeight / 2) +
                      " Z";
    return svgDocument (arrowWidth, arrowHeight,
                        "<path d=\"" + path + "\" fill=\"#ffffff\" stroke=\"#ffffff\" stroke-width=\"" +
                            juce::String (arrowCornerStroke) + "\" stroke-linejoin=\"round\"/>");
}

juce::String SvgIcons::die()
{
    const auto centre = dieView / 2;
    auto path = roundedSquare (dieMargin, dieView - dieMargin, dieCorner);
    // The pips land at (300, 300), (512, 512) and (724, 724). The outer pips stay inside their
    // corner's rounding circle: its centre is at (272, 272) with radius 176, and 84 plus the 39.6
    // between the centres is still under 176.
    for (const auto offset : { -pipOffset, 0, pipOffset })
        path += circle (centre + offset, centre + offset, pipRadius);
    return svgDocument (dieView, dieView,
                        "<path d=\"" + path.trimEnd() + "\" fill=\"#ffffff\" fill-rule=\"evenodd\"/>");
}
} // namespace nimbra::art
