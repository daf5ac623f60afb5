/*
 * Writes every editor picture as a file through an ArtWriter. For each palette, writeTheme paints
 * the background panel first and passes it to every later picture. StripRenderer::render cuts a
 * control, meter, snap-button or key area from that panel and calls back once per frame to paint
 * over it. Each file name joins the palette's prefix, the item's stem and a suffix. writeUnthemed
 * writes the icons and SVG files once, with no palette or panel. The generator keeps references to
 * the fonts and writer, so both must outlive it.
 */
#include "ArtGenerator.h"

#include "BackgroundPainter.h"
#include "ControlPainter.h"
#include "IconPainter.h"
#include "KeyPainter.h"
#include "MeterPainter.h"
#include "SnapButtonPainter.h"
#include "StripRenderer.h"
#include "SvgIcons.h"

namespace nimbra::art
{
namespace
{
    // The normalised value a strip frame pictures: 1 at the top, 0 in the spare last frame.
    double valueOfFrame (int frame)
    {
        // Frame 0 gives 1, and frame stripPositions gives 0. If stripPositions were 100, frame 25
        // would picture 0.75.
        return 1.0 - static_cast<double> (frame) / static_cast<double> (EditorLayout::stripPositions);
    }
} // namespace

ArtGenerator::ArtGenerator (const ArtFonts& fontsToUse, const ArtWriter& writerToUse)
    : fonts (fontsToUse)
    , writer (writerToUse)
{
}

void ArtGenerator::writeTheme (const ArtPalette& palette) const
{
    // Painted once per theme and reused as the backdrop of every strip, so the moving parts sit on
    // the same pixels as the panel.
    const auto panel = BackgroundPainter (palette, fonts).paint();
    writer.jpeg (palette.prefix + "Background.jpg", panel);
    for (const auto& picture : EditorLayout::stripPictures())
        writer.jpeg (palette.prefix + picture.strip->stem + "_Strip.jpg",
                     controlStrip (palette, panel, picture));
    writeMeters (palette, panel);
    writeSnapButtons (palette, panel);
    writeKeys (palette, panel);
}

void ArtGenerator::writeUnthemed() const
{
    const IconPainter icons (fonts);
    // The sun and moon are drawn at the theme button's width, and the logo at the logo button's
    // width.
    const auto switchSize = EditorLayout::themeButton.width;
    writer.png ("LightMode.png", icons.sun (switchSize));
    writer.png ("DarkMode.png", icons.moon (switchSize));
    writer.png ("QL_LOGO_PURP_SHADOW_NIMBRA.png", icons.logo (EditorLayout::logoButton.width));
    writer.text ("left.svg", SvgIcons::arrow (SvgIcons::Direction::left));
    writer.text ("right.svg", SvgIcons::arrow (SvgIcons::Direction::right));
    writer.text ("random.svg", SvgIcons::die());
}

juce::Image ArtGenerator::controlStrip (const ArtPalette& palette, const juce::Image& panel,
                                        const EditorLayout::StripPicture& picture) const
{
    // The painter depends on the picture; the same factory paints the matching socket in
    // BackgroundPainter.
    const auto painter = ControlPainter::forPicture (picture, palette, fonts);
    return StripRenderer::render (panel, picture.strip->bounds.toRectangle(), EditorLayout::stripFrames,
                                  [&] (juce::Graphics& g, juce::Rectangle<float> area, int frame)
                                  { painter->paintValue (g, area, valueOfFrame (frame)); });
}

void ArtGenerator::writeMeters (const ArtPalette& palette, const juce::Image& panel) const
{
    // Ties the frame count to the lights: with lightCount lights, frames 0 to lightCount show
    // every count from all lights down to none.
    static_assert (EditorLayout::meterFrames == MeterPainter::lightCount + 1,
                   "one frame per count, all to none");
    const MeterPainter painter (palette);
    for (const auto& meter : EditorLayout::meters)
    {
        // Frame 0 lights every light; each further frame one fewer, down to none.
        const auto strip =
            StripRenderer::render (panel, meter.bounds.toRectangle(), EditorLayout::meterFrames,
                                   [&] (juce::Graphics& g, juce::Rectangle<float> area, int frame)
                                   { painter.paint (g, area, MeterPainter::lightCount - frame); });
        // One strip per meter, named from the palette prefix and the meter's stem.
        writer.jpeg (palette.prefix + meter.stem + "_Strip.jpg", strip);
    }
}

void ArtGenerator::writeKeys (const ArtPalette& palette, const juce::Image& panel) const
{
    const KeyPainter painter (palette, fonts);
    for (const auto& key : EditorLayout::keys)
    {
        // Each key gets two single-frame pictures, off and then on, told apart only by the file
        // suffix.
        for (const auto on : { false, true })
        {
            // A frame count of 1; the callback ignores the frame index.
            const auto picture = StripRenderer::render (panel, key.bounds.toRectangle(), 1,
                                                        [&] (juce::Graphics& g, juce::Rectangle<float> area,
                                                             int) { painter.paint (g, area, key.look, on); });
            writer.jpeg (palette.prefix + key.stem + (on ? "_on.jpg" : "_off.jpg"), picture);
        }
    }
}

void ArtGenerator::writeSnapButtons (const ArtPalette& palette, const juce::Image& panel) const
{
    const SnapButtonPainter painter (palette);
    for (const auto& button : EditorLayout::snapButtons)
    {
        for (const auto on : { false, true })
        {
            // Same pattern as the keys: one frame per state, cut from the panel at the button's
            // bounds.
            const auto picture = StripRenderer::render (
                panel, button.bounds.toRectangle(), 1,
                [&] (juce::Graphics& g, juce::Rectangle<float> area, int) { painter.paint (g, area, on); });
            writer.jpeg (palette.prefix + button.stem + (on ? "_on.jpg" : "_off.jpg"), picture);
        }
    }
}
} // namespace nimbra::art
