/*
 * Paints one palette's static editor backdrop at the layout's design size. Each step draws over
 * the ones before: the canvas gradient, the header lettering, the section cards, then the sockets,
 * preset slot and labels of each control. ArtGenerator cuts every animated strip from this image,
 * so strips and panel match pixel for pixel. Positions come from EditorLayout and PanelSections;
 * the constants here set only type sizes, spacing, corners and shadows. Control sockets come from
 * the same ControlPainter factory that paints the strips' moving parts.
 */
#include "BackgroundPainter.h"

#include "ControlPainter.h"

namespace nimbra::art
{
namespace
{
    const juce::Point<int> productNamePosition { 90, 12 };
    constexpr float productNameHeight = 44.0f;
    constexpr float productNameTracking = 0.02f;
    constexpr int productNameWidth = 220;
    constexpr int subtitleTop = 60;
    constexpr float subtitleHeight = 12.5f;
    constexpr float subtitleTracking = 0.22f;
    // The right edge the maker line is aligned to; with headerTextWidth 420 its box starts at x =
    // 1290.
    constexpr int makerRight = 1710;
    constexpr int makerTop = 33;
    constexpr float makerHeight = 12.5f;
    constexpr float makerTracking = 0.25f;
    constexpr int headerTextWidth = 420;
    constexpr int headerLineHeight = 18;

    constexpr float sectionCorner = 16.0f;
    constexpr int sectionShadowRadius = 26;
    constexpr int sectionShadowOffset = 8;
    constexpr float titleHeight = 11.5f;
    constexpr float titleTracking = 0.24f;
    const juce::Point<int> titleInset { 14, 9 };
    constexpr int titleLineHeight = 16;

    constexpr float labelHeight = 15.5f;
    constexpr float labelTracking = 0.03f;
    constexpr float smallLabelHeight = 12.5f;
    constexpr int labelGap = 2;
    constexpr int labelLineHeight = 20;
    // Added on each side of a label's measured text width.
    constexpr int labelPadding = 6;

    constexpr int keyCaptionGap = 14;
    // The keys' faces sit a little above their pictures' middle (their shadows fall below).
    constexpr int keyCaptionLift = 2;

    constexpr float socketCorner = 8.0f;
    constexpr float snapSocketSize = 36.0f;
    // Shadow radius as a share of the theme button's width; a 40 px button would get a radius of
    // 8.
    constexpr float switchShadowRadiusRatio = 0.2f;
    constexpr float presetCorner = 14.0f;
    constexpr float presetGlowAlpha = 0.55f;
    constexpr float presetHaloAlpha = 0.16f;
    // The halo extends this far beyond the preset slot on every side.
    constexpr float presetHaloSpread = 4.0f;
} // namespace

BackgroundPainter::BackgroundPainter (const ArtPalette& paletteToUse, const ArtFonts& fontsToUse)
    : palette (paletteToUse)
    , fonts (fontsToUse)
{
}

juce::Image BackgroundPainter::paint() const
{
    // An opaque RGB image, cleared on creation, because the backdrop and every strip cut from it
    // are saved without alpha.
    juce::Image image (juce::Image::RGB, EditorLayout::designWidth, EditorLayout::designHeight, true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    // Fills the whole image first; everything else draws over it.
    paintCanvas (g);
    paintHeader (g);
    // Cards come before sockets and labels so those sit on the card fill.
    for (const auto& section : PanelSections::sections())
        paintSection (g, section);
    paintMeterSockets (g);
    paintSnapSockets (g);
    paintThemeSwitchSocket (g);
    paintPresetSlot (g);
    for (const auto& picture : EditorLayout::stripPictures())
    {
        paintControlSocket (g, picture);
        paintControlLabel (g, picture);
    }
    // Keys without a label get no caption beneath them.
    for (const auto& key : EditorLayout::keys)
        if (key.label != nullptr)
            paintLabel (g, key.label, key.bounds.toRectangle(), labelHeight);
    paintKeyCaptions (g);
    return image;
}

void BackgroundPainter::paintCanvas (juce::Graphics& g) const
{
    g.setGradientFill (juce::ColourGradient::vertical (palette.canvasTop, 0.0f, palette.canvasBottom,
                                                       static_cast<float> (EditorLayout::designHeight)));
    g.fillAll();
}

void BackgroundPainter::paintHeader (juce::Graphics& g) const
{
    g.setColour (palette.productText);
    g.setFont (fonts.semiBold (productNameHeight, productNameTracking));
    // A 220 × 44 box at (90, 12), with the name left-aligned and vertically centred.
    g.drawText ("Nimbra",
                juce::Rectangle<int> (productNameWidth, juce::roundToInt (productNameHeight))
                    .withPosition (productNamePosition),
                juce::Justification::centredLeft, false);

    g.setColour (palette.titleText);
    g.setFont (fonts.regular (subtitleHeight, subtitleTracking));
    // The literal is read as UTF-8 so its non-ASCII separator survives. The box starts 2 px to the
    // right of the product name, at (92, 60), 420 wide and 18 high.
    g.drawText (
        juce::String (juce::CharPointer_UTF8 ("GRANULAR DELAY  \xc2\xb7  PITCH SHIFTER")),
        juce::Rectangle<int> (productNamePosition.x + 2, subtitleTop, headerTextWidth, headerLineHeight),
        juce::Justification::centredLeft, false);

    g.setFont (fonts.semiBold (makerHeight, makerTracking));
    g.drawText (
        "QUILLFEN LABS",
        juce::Rectangle<int> (makerRight - headerTextWidth, makerTop, headerTextWidth, headerLineHeight),
        juce::Justification::centredRight, false);
}

void BackgroundPainter::paintSection (juce::Graphics& g, const PanelSections::Section& section) const
{
    const auto area = section.bounds.toFloat();
    juce::Path outline;
    outline.addRoundedRectangle (area, sectionCorner);
    // The shadow is drawn first so the card's fill covers its inner part, and only the blur
    // outside the rounded edge shows.
    juce::DropShadow (palette.sectionShadow, sectionShadowRadius, { 0, sectionShadowOffset })
        .drawForPath (g, outline);
    g.setColour (palette.sectionFill);
    g.fillPath (outline);
    g.setColour (palette.sectionEdge);
    g.strokePath (outline, juce::PathStrokeType (1.0f));

    g.setColour (palette.titleText);
    g.setFont (fonts.semiBold (titleHeight, titleTracking));
    // Inset by 14 and 9, then 16 px high: a section at (0, 0, 300, 200) gets its title in (14, 9,
    // 272, 16).
    const auto titleArea = section.bounds.reduced (titleInset.x, titleInset.y).withHeight (titleLineHeight);
    g.drawText (section.title, titleArea,
                section.centredTitle ? juce::Justification::centred : juce::Justification::centredLeft,
                false);
}

void BackgroundPainter::paintControlSocket (juce::Graphics& g,
                                            const EditorLayout::StripPicture& picture) const
{
    // A new painter is made for each picture, just as ArtGenerator does when it draws the same
    // picture's strip.
    ControlPainter::forPicture (picture, palette, fonts)
        ->paintSocket (g, picture.strip->bounds.toRectangle().toFloat());
}

void BackgroundPainter::paintControlLabel (juce::Graphics& g, const EditorLayout::StripPicture& picture) const
{
    // The filter windows carry their caption inside the display.
    if (!picture.isWindow)
        paintLabel (g, picture.knob->label, picture.strip->bounds.toRectangle(), labelHeight);
}

void BackgroundPainter::paintSnapSockets (juce::Graphics& g) const
{
    for (const auto& button : EditorLayout::snapButtons)
    {
        const auto bounds = button.bounds.toRectangle();
        g.setColour (palette.groove);
        // A fixed 36 × 36 rounded square centred on each button's bounds, whatever the bounds'
        // size.
        g.fillRoundedRectangle (
            juce::Rectangle<float> (snapSocketSize, snapSocketSize).withCentre (bounds.toFloat().getCentre()),
            socketCorner);
        paintLabel (g, button.label, bounds, smallLabelHeight);
    }

    g.setColour (palette.titleText);
    g.setFont (fonts.semiBold (titleHeight, titleTracking));
    g.drawText ("SNAP", PanelSections::snapCaption(), juce::Justification::centred, false);
}

// Between the history keys and the compare keys, a caption for each group, as over the snaps.
void BackgroundPainter::paintKeyCaptions (juce::Graphics& g) const
{
    // Spans from 14 px right of the redo key to 14 px left of the compare key, at the redo key's
    // height.
    const auto row = EditorLayout::redoKey.bounds.toRectangle()
                         .withLeft (EditorLayout::redoKey.bounds.toRectangle().getRight() + keyCaptionGap)
                         .withRight (EditorLayout::compareKey.bounds.x - keyCaptionGap);
    // A 16 px line centred in that span, then raised by keyCaptionLift.
    const auto line =
        row.withSizeKeepingCentre (row.getWidth(), titleLineHeight).translated (0, -keyCaptionLift);
    g.setColour (palette.titleText);
    g.setFont (fonts.semiBold (titleHeight, titleTracking));
    // Both captions share one line: one is aligned to its left end, the other to its right end.
    g.drawText ("HISTORY", line, juce::Justification::centredLeft, false);
    g.drawText ("COMPARE", line, juce::Justification::centredRight, false);
}

void BackgroundPainter::paintMeterSockets (juce::Graphics& g) const
{
    g.setColour (palette.groove);
    for (const auto& meter : EditorLayout::meters)
        g.fillRoundedRectangle (meter.bounds.toRectangle().toFloat(), socketCorner);
}

void BackgroundPainter::paintThemeSwitchSocket (juce::Graphics& g) const
{
    const auto area = EditorLayout::themeButton.toRectangle().toFloat();
    juce::Path disc;
    disc.addEllipse (area);
    // Drawn before the disc so only the blur outside it shows; it falls 2 px down.
    juce::DropShadow (palette.sectionShadow, juce::roundToInt (area.getWidth() * switchShadowRadiusRatio),
                      { 0, 2 })
        .drawForPath (g, disc);
    g.setColour (palette.sectionFill);
    g.fillPath (disc);
    g.setColour (palette.sectionEdge);
    g.strokePath (disc, juce::PathStrokeType (1.0f));
}

void BackgroundPainter::paintPresetSlot (juce::Graphics& g) const
{
    const auto area = EditorLayout::presetBar.toRectangle().toFloat();
    g.setColour (ArtPalette::presetGlow().withAlpha (presetHaloAlpha));
    // The halo is drawn first, 4 px wider on every side. Its corner grows by the same 4 px so its
    // curve stays concentric with the slot's.
    g.fillRoundedRectangle (area.expanded (presetHaloSpread), presetCorner + presetHaloSpread);
    g.setGradientFill (juce::ColourGradient::vertical (palette.screenTop, area.getY(), palette.screenBottom,
                                                       area.getBottom()));
    g.fillRoundedRectangle (area, presetCorner);
    g.setColour (ArtPalette::presetGlow().withAlpha (presetGlowAlpha));
    // Reduced by half a pixel so the 1 px stroke lies just inside the slot's edge.
    g.drawRoundedRectangle (area.reduced (0.5f), presetCorner, 1.0f);
}

void BackgroundPainter::paintLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> under,
                                    float height) const
{
    const auto font = fonts.semiBold (height, labelTracking);
    // For example, text measuring 80 px gives a 92 × 20 box. The box is centred under the control,
    // with its top 2 px below the control's bottom.
    const auto width =
        juce::roundToInt (juce::GlyphArrangement::getStringWidth (font, text)) + 2 * labelPadding;
    auto area = juce::Rectangle<int> (width, labelLineHeight)
                    .withCentre ({ under.getCentreX(), under.getBottom() + labelGap + labelLineHeight / 2 });

    // A label wider than its narrow column centres on the column instead (the gain faders).
    if (const auto* section = PanelSections::containing (under);
        section != nullptr && !section->bounds.contains (area))
        area.setCentre (section->bounds.getCentreX(), area.getCentreY());

    g.setColour (palette.labelText);
    g.setFont (font);
    g.drawText (text, area, juce::Justification::centred, false);
}
} // namespace nimbra::art
