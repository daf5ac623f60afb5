/*
 * Paints a vertical meter: a column of lights in a rounded housing, with the lowest litLights of
 * them lit. paint draws the housing, then divides its inner column into lightCount equal slots
 * counted from the bottom. Each slot goes to paintLight with the colour that colourOfLight gives
 * for its index. Colours step from accent to warm to hot towards the top.
 */
#include "MeterPainter.h"

namespace nimbra::art
{
namespace
{
    constexpr float housingInset = 2.0f;
    constexpr float housingCorner = 8.0f;
    constexpr float lightSideInset = 9.0f;
    constexpr float lightEndInset = 8.0f;
    constexpr float lightGap = 6.0f;
    constexpr float lightCorner = 3.0f;
    constexpr float glowSpread = 4.0f;
    constexpr float glowAlpha = 0.25f;
    constexpr float highlightAlpha = 0.35f;
    constexpr float highlightRatio = 0.4f;
    constexpr int firstWarmLight = 9;
    // Only the topmost light is hot. The lights from index 9 up to the one below the top are warm,
    // and those below 9 use the accent.
    constexpr int hotLight = MeterPainter::lightCount - 1;
} // namespace

MeterPainter::MeterPainter (const ArtPalette& paletteToUse)
    : palette (paletteToUse)
{
}

void MeterPainter::paint (juce::Graphics& g, juce::Rectangle<float> area, int litLights) const
{
    const auto housing = area.reduced (housingInset);
    g.setColour (palette.screenEdge);
    g.fillRoundedRectangle (housing, housingCorner);
    g.setGradientFill (juce::ColourGradient::horizontal (palette.screenTop, housing.getX(),
                                                         palette.screenBottom, housing.getRight()));
    g.fillRoundedRectangle (housing.reduced (1.0f), housingCorner - 1.0f);

    const auto column = housing.reduced (lightSideInset, lightEndInset);
    // lightCount lights have one gap fewer than lights, so one gap is added to the height before
    // dividing. With, for example, 12 lights in a 210 px column, the pitch is 18 px and each light
    // is 12 px tall.
    const auto pitch = (column.getHeight() + lightGap) / lightCount;
    for (int index = 0; index < lightCount; ++index)
    {
        // Index 0 is the bottom light. The offset works out so that the bottom light sits flush
        // with the column's bottom and the top light flush with its top.
        const auto top = column.getBottom() - static_cast<float> (index + 1) * pitch + lightGap;
        const auto light = column.withY (top).withHeight (pitch - lightGap);
        // A litLights of 0 or less leaves every light unlit; lightCount or more lights them all.
        paintLight (g, light, colourOfLight (index), index < litLights);
    }
}

juce::Colour MeterPainter::colourOfLight (int indexFromBottom)
{
    if (indexFromBottom >= hotLight)
        return ArtPalette::hotLight();
    if (indexFromBottom >= firstWarmLight)
        return ArtPalette::warmLight();
    return ArtPalette::accent();
}

void MeterPainter::paintLight (juce::Graphics& g, juce::Rectangle<float> light, juce::Colour colour,
                               bool lit) const
{
    if (!lit)
    {
        g.setColour (palette.unlitLight);
        g.fillRoundedRectangle (light, lightCorner);
        return;
    }

    // A lit light is drawn in three layers: a faint halo spread 4 px around it, the solid light,
    // then a white highlight over its top 40%, inset by 1 px.
    g.setColour (colour.withAlpha (glowAlpha));
    g.fillRoundedRectangle (light.expanded (glowSpread), lightCorner + glowSpread);
    g.setColour (colour);
    g.fillRoundedRectangle (light, lightCorner);
    g.setColour (juce::Colours::white.withAlpha (highlightAlpha));
    g.fillRoundedRectangle (light.withHeight (light.getHeight() * highlightRatio).reduced (1.0f),
                            lightCorner);
}
} // namespace nimbra::art
