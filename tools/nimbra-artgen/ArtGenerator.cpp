#include "ArtGenerator.h"

#include "BackgroundPainter.h"
#include "ControlPainter.h"
#include "IconPainter.h"
#include "MeterPainter.h"
#include "SnapButtonPainter.h"
#include "StripRenderer.h"
#include "SvgIcons.h"

namespace nimbra::art
{
ArtGenerator::ArtGenerator (const ArtFonts& fontsToUse, const ArtWriter& writerToUse)
    : fonts (fontsToUse)
    , writer (writerToUse)
{
}

void ArtGenerator::writeTheme (const ArtPalette& palette) const
{
    const auto panel = BackgroundPainter (palette, fonts).paint();
    writer.jpeg (palette.prefix + "Background.jpg", panel);
    for (const auto& control : PanelLayout::controls())
        writer.jpeg (palette.prefix + control.stem + "_Strip.jpg", controlStrip (palette, panel, control));
    writeMeters (palette, panel);
    writeSnapButtons (palette, panel);
}

void ArtGenerator::writeUnthemed() const
{
    const IconPainter icons (fonts);
    const auto switchSize = PanelLayout::themeSwitch().getWidth();
    writer.png ("LightMode.png", icons.sun (switchSize));
    writer.png ("DarkMode.png", icons.moon (switchSize));
    writer.png ("QL_LOGO_PURP_SHADOW_NIMBRA.png", icons.logo (PanelLayout::logo().getWidth()));
    writer.text ("left.svg", SvgIcons::arrow (SvgIcons::Direction::left));
    writer.text ("right.svg", SvgIcons::arrow (SvgIcons::Direction::right));
    writer.text ("random.svg", SvgIcons::die());
}

juce::Image ArtGenerator::controlStrip (const ArtPalette& palette, const juce::Image& panel,
                                        const PanelLayout::Control& control) const
{
    const auto painter = ControlPainter::forControl (control, palette, fonts);
    return StripRenderer::render (panel, control.bounds, PanelLayout::stripFrames,
                                  [&] (juce::Graphics& g, juce::Rectangle<float> area, int frame)
                                  { painter->paintValue (g, area, PanelLayout::valueOfFrame (frame)); });
}

void ArtGenerator::writeMeters (const ArtPalette& palette, const juce::Image& panel) const
{
    static_assert (PanelLayout::meterFrames == MeterPainter::lightCount + 1,
                   "one frame per count, all to none");
    const MeterPainter painter (palette);
    for (const auto& meter : PanelLayout::meters())
    {
        // Frame 0 lights every light; each further frame one fewer, down to none.
        const auto strip =
            StripRenderer::render (panel, meter.bounds, PanelLayout::meterFrames,
                                   [&] (juce::Graphics& g, juce::Rectangle<float> area, int frame)
                                   { painter.paint (g, area, MeterPainter::lightCount - frame); });
        writer.jpeg (palette.prefix + meter.stem + "_Strip.jpg", strip);
    }
}

void ArtGenerator::writeSnapButtons (const ArtPalette& palette, const juce::Image& panel) const
{
    const SnapButtonPainter painter (palette);
    for (const auto& button : PanelLayout::snapButtons())
    {
        for (const auto on : { false, true })
        {
            const auto picture = StripRenderer::render (
                panel, button.bounds, 1,
                [&] (juce::Graphics& g, juce::Rectangle<float> area, int) { painter.paint (g, area, on); });
            writer.jpeg (palette.prefix + button.stem + (on ? "_on.jpg" : "_off.jpg"), picture);
        }
    }
}
} // namespace nimbra::art
