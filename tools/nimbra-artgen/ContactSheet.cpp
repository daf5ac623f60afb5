/*
 * Rebuilds, from the embedded resources alone, what the editor will show for one theme, so artwork
 * can be checked without running the editor. compose stacks two panel snapshots, each under a
 * caption band, and adds a third band with a tooltip area. Each snapshot is drawn by paintPanel
 * with the origin moved below its caption. Every picture is fetched by name through resource(),
 * which throws ArtError when a name is missing or cannot be decoded, so one bad asset aborts the
 * whole sheet.
 */
#include "ContactSheet.h"

#include "ArtError.h"
#include "editor/EditorLayout.h"
#include "ql/style/Fonts.h"

#include <BinaryData.h>

namespace nimbra::art
{
namespace
{
    constexpr int captionBandHeight = 40;
    constexpr float captionHeight = 18.0f;
    constexpr int captionInset = 20;
    // Integer division picks the lower of the two middle frames when the frame count is even.
    constexpr int meterMidFrame = (EditorLayout::meterFrames - 1) / 2;
    constexpr int stripMidFrame = EditorLayout::stripPositions / 2;
    // Two panels, each with its own caption band above it; compose adds a third band for the
    // tooltip heading.
    constexpr int panelsHeight = 2 * (EditorLayout::designHeight + captionBandHeight);
    const juce::Colour bandColour { 0xff101215 };
    const juce::Colour captionColour { 0xffd8dde5 };

    // Where the preset bar will draw its buttons, to show its icons in context.
    constexpr int presetIconHeight = 32;
    constexpr int presetIconInset = 18;
    constexpr int dieGap = 14;

    constexpr float tooltipHeight = 22.0f;
    constexpr int tooltipPadding = 12;
    constexpr int tooltipRowHeight = 40;
    constexpr int tooltipRowGap = 8;
    constexpr int tooltipNameWidth = 200;
    // One row per snap button and per key, the same entries paintTooltips puts in its list.
    constexpr int tooltipRows = EditorLayout::snapButtons.size() + EditorLayout::keys.size();
    // The extra two gaps are the top and bottom inset that paintTooltips removes with reduced
    // (captionInset, tooltipRowGap).
    constexpr int tooltipBandHeight = tooltipRows * tooltipRowHeight + 2 * tooltipRowGap;

    // Turns a file name such as "x.png" into "x_png", the spelling every other lookup in this file
    // uses.
    juce::String resourceName (const juce::String& fileStem)
    {
        return fileStem.replaceCharacter ('.', '_');
    }

    // getNamedResource fills size; a null pointer means no resource has that name.
    std::pair<const void*, int> resource (const juce::String& name)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
        if (data == nullptr)
            throw ArtError ("no embedded resource " + name);
        return { data, size };
    }

    // Decoded pictures stay in juce::ImageCache until compose releases them, so a strip fetched
    // twice is not decoded twice.
    juce::Image image (const juce::String& name)
    {
        const auto [data, size] = resource (name);
        auto picture = juce::ImageCache::getFromMemory (data, size);
        if (!picture.isValid())
            throw ArtError ("cannot decode " + name);
        return picture;
    }

    std::unique_ptr<juce::Drawable> drawable (const juce::String& name)
    {
        const auto [data, size] = resource (name);
        auto icon = juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
        if (icon == nullptr)
            throw ArtError ("cannot parse " + name);
        return icon;
    }

    // Film-strip frames are stacked vertically, each as tall as the control's rectangle. For
    // example, a 60 px tall control at frame 3 takes rows 180 to 239 of the strip and draws them
    // at the control's top-left corner; frame 0 is also used for single on/off pictures.
    void drawFrame (juce::Graphics& g, const juce::String& name, juce::Rectangle<int> bounds, int frame)
    {
        const auto strip = image (name);
        g.drawImageAt (strip.getClippedImage (bounds.withZeroOrigin().withY (frame * bounds.getHeight())),
                       bounds.getX(), bounds.getY());
    }
} // namespace

juce::Image ContactSheet::compose (Theme theme)
{
    const juce::String prefix = theme == Theme::light ? "Light_" : "Dark_";
    // The first moment shows frame 0 with switches on; the second shows the middle frames with
    // switches off.
    const Moment moments[] = { { 0, 0, true, "frame 0: maxima, meters full, switches and keys on" },
                               { stripMidFrame, meterMidFrame, false,
                                 "frame 60: mid travel, meters half, switches and keys off" } };

    // The true argument clears the image before drawing.
    juce::Image sheet (juce::Image::RGB, EditorLayout::designWidth,
                       panelsHeight + captionBandHeight + tooltipBandHeight, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    auto top = 0;
    for (const auto& moment : moments)
    {
        const juce::Rectangle<int> band { 0, top, EditorLayout::designWidth, captionBandHeight };
        paintCaption (g, band, prefix + "  " + moment.caption);
        // Declared after paintCaption, so the caption uses sheet coordinates; the saved state
        // restores the origin before the next caption is drawn.
        const juce::Graphics::ScopedSaveState state (g);
        g.setOrigin ({ 0, band.getBottom() });
        paintPanel (g, prefix, theme, moment);
        // The next caption starts below this caption band and the full panel height.
        top = band.getBottom() + EditorLayout::designHeight;
    }
    const juce::Rectangle<int> band { 0, top, EditorLayout::designWidth, captionBandHeight };
    paintCaption (g, band, prefix + "  tooltips");
    paintTooltips (g, { 0, band.getBottom(), EditorLayout::designWidth, tooltipBandHeight });
    // Drops the decoded pictures that image() left in the cache, now that the sheet holds its own
    // pixels.
    juce::ImageCache::releaseUnusedImages();
    return sheet;
}

juce::String ContactSheet::fileNameFor (Theme theme)
{
    return theme == Theme::light ? "ContactSheet_Light.png" : "ContactSheet_Dark.png";
}

void ContactSheet::paintPanel (juce::Graphics& g, const juce::String& prefix, Theme theme,
                               const Moment& moment)
{
    // The background goes first; everything after it overlays it at design coordinates.
    g.drawImageAt (image (prefix + "Background_jpg"), 0, 0);
    for (const auto& meter : EditorLayout::meters)
        drawFrame (g, prefix + meter.stem + "_Strip_jpg", meter.bounds.toRectangle(), moment.meterFrame);
    for (const auto& picture : EditorLayout::stripPictures())
        drawFrame (g, prefix + picture.strip->stem + "_Strip_jpg", picture.strip->bounds.toRectangle(),
                   moment.stripFrame);
    // Switches and keys have separate on and off pictures, not strips, so they always use frame 0.
    for (const auto& button : EditorLayout::snapButtons)
        drawFrame (g, prefix + button.stem + (moment.snapsOn ? "_on_jpg" : "_off_jpg"),
                   button.bounds.toRectangle(), 0);
    for (const auto& key : EditorLayout::keys)
        drawFrame (g, prefix + key.stem + (moment.snapsOn ? "_on_jpg" : "_off_jpg"), key.bounds.toRectangle(),
                   0);

    const auto themeIcon = theme == Theme::light ? "LightMode_png" : "DarkMode_png";
    g.drawImageAt (image (themeIcon), EditorLayout::themeButton.x, EditorLayout::themeButton.y);
    g.drawImageAt (image (resourceName ("QL_LOGO_PURP_SHADOW_NIMBRA.png")), EditorLayout::logoButton.x,
                   EditorLayout::logoButton.y);
    paintPresetIcons (g);
}

// Below the panels: each switch's and key's tooltip in the tooltip's own look (black, bold,
// outlined), after the control's name.
void ContactSheet::paintTooltips (juce::Graphics& g, juce::Rectangle<int> area)
{
    // Buttons come first, then keys, matching the count in tooltipRows; buttons are named by label
    // plus " snap", keys by their stem.
    std::vector<std::pair<juce::String, juce::String>> tips;
    for (const auto& button : EditorLayout::snapButtons)
        tips.emplace_back (juce::String (button.label) + " snap", button.tooltip);
    for (const auto& key : EditorLayout::keys)
        tips.emplace_back (key.stem, key.tooltip);

    const auto nameFont =
        juce::Font (juce::FontOptions (ql::style::Fonts::semiBold()).withHeight (captionHeight));
    const auto tipFont = juce::Font (
        juce::FontOptions (ql::style::Fonts::semiBold()).withHeight (tooltipHeight).withStyle ("Bold"));
    // Inset by the gap at the top and bottom, which tooltipBandHeight reserves.
    auto rows = area.reduced (captionInset, tooltipRowGap);
    for (const auto& [name, text] : tips)
    {
        auto row = rows.removeFromTop (tooltipRowHeight);
        g.setColour (captionColour);
        g.setFont (nameFont);
        // removeFromLeft takes a 200 px name column off the row, so the box starts right after it.
        g.drawText (name, row.removeFromLeft (tooltipNameWidth), juce::Justification::centredLeft, false);

        // The box fits the bold text plus padding on both sides; text 150 px wide gives a 174 px
        // box.
        const auto width =
            juce::roundToInt (juce::GlyphArrangement::getStringWidth (tipFont, text)) + 2 * tooltipPadding;
        // Shrinks the 40 px row by 4 px at the top and at the bottom, giving a 32 px box.
        const auto box = row.withWidth (width).reduced (0, tooltipRowGap / 2);
        g.setColour (juce::Colours::black);
        g.fillRect (box);
        g.setColour (captionColour);
        g.drawRect (box);
        g.setColour (juce::Colours::white);
        g.setFont (tipFont);
        g.drawText (text, box, juce::Justification::centred, false);
    }
}

void ContactSheet::paintCaption (juce::Graphics& g, juce::Rectangle<int> band, const juce::String& text)
{
    g.setColour (bandColour);
    g.fillRect (band);
    g.setColour (captionColour);
    g.setFont (juce::Font (juce::FontOptions (ql::style::Fonts::semiBold()).withHeight (captionHeight)));
    g.drawText (text, band.reduced (captionInset, 0), juce::Justification::centredLeft, false);
}

// Places the preset icons where the preset bar draws its buttons. The arrows are 16 x 32, centred
// on the bar's height. For a bar at x 100 that is 400 wide: the left arrow sits at 118, the right
// arrow at 500 - 18 - 16 = 466, and the 32 px die at 466 - 14 - 32 = 420.
void ContactSheet::paintPresetIcons (juce::Graphics& g)
{
    const auto bar = EditorLayout::presetBar.toRectangle();
    const auto arrowArea = [&] (int x)
    {
        return juce::Rectangle<int> (presetIconHeight / 2, presetIconHeight)
            .withPosition (x, bar.getCentreY() - presetIconHeight / 2);
    };

    const auto left = arrowArea (bar.getX() + presetIconInset);
    const auto right = arrowArea (bar.getRight() - presetIconInset - presetIconHeight / 2);
    const auto die = juce::Rectangle<int> (presetIconHeight, presetIconHeight)
                         .withPosition (right.getX() - dieGap - presetIconHeight, left.getY());
    // Each SVG is parsed again on every call and drawn centred at full opacity.
    drawable ("left_svg")->drawWithin (g, left.toFloat(), juce::RectanglePlacement::centred, 1.0f);
    drawable ("random_svg")->drawWithin (g, die.toFloat(), juce::RectanglePlacement::centred, 1.0f);
    drawable ("right_svg")->drawWithin (g, right.toFloat(), juce::RectanglePlacement::centred, 1.0f);
}
} // namespace nimbra::art
