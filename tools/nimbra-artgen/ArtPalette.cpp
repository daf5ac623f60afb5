/*
 * Fills the two theme palettes field by field and returns the colours both themes share from
 * static functions. Each colour is a juce::Colour built from ARGB, so the top byte is alpha. Most
 * entries are opaque; the shadows and the dark arcUnderlay are partly transparent, so they blend
 * with what lies beneath them. The prefix marks which files belong to each set.
 */
#include "ArtPalette.h"

namespace nimbra::art
{
ArtPalette ArtPalette::light()
{
    // Every field is assigned below; a field added to ArtPalette and not set here keeps
    // juce::Colour's default, transparent black.
    ArtPalette p;
    // Put in front of every themed file name, including the background, strips, meters, keys and
    // snap buttons.
    p.prefix = "Light_";
    p.canvasTop = juce::Colour (0xffeef1f5);
    p.canvasBottom = juce::Colour (0xffdfe4ea);
    p.sectionFill = juce::Colour (0xfff8f9fb);
    p.sectionEdge = juce::Colour (0xffffffff);
    p.sectionShadow = juce::Colour (0x3a5a6a80);
    p.labelText = juce::Colour (0xff3b4351);
    p.titleText = juce::Colour (0xff8c95a4);
    p.productText = juce::Colour (0xff262b33);
    p.groove = juce::Colour (0xffdde2e9);
    p.tick = juce::Colour (0xffb5bdc8);
    p.knobTop = juce::Colour (0xffffffff);
    p.knobBottom = juce::Colour (0xffe3e8ee);
    p.knobRim = juce::Colour (0xffcdd4dd);
    p.knobShadow = juce::Colour (0x66405070);
    p.pointer = juce::Colour (0xff2f3541);
    // On the light theme the underlay is its own opaque colour, as the header says, to keep the
    // pale accent readable.
    p.arcUnderlay = juce::Colour (0xff3fbf8d);
    p.screenTop = juce::Colour (0xff262b33);
    p.screenBottom = juce::Colour (0xff1b1f25);
    p.screenEdge = juce::Colour (0xffc3cad4);
    p.screenGrid = juce::Colour (0xff39404b);
    p.screenText = juce::Colour (0xff8c96a6);
    p.unlitLight = juce::Colour (0xff313842);
    return p;
}

ArtPalette ArtPalette::dark()
{
    ArtPalette p;
    p.prefix = "Dark_";
    p.canvasTop = juce::Colour (0xff1c1f24);
    p.canvasBottom = juce::Colour (0xff141619);
    p.sectionFill = juce::Colour (0xff23272d);
    p.sectionEdge = juce::Colour (0xff30353d);
    p.sectionShadow = juce::Colour (0x99000000);
    p.labelText = juce::Colour (0xffc9ced6);
    p.titleText = juce::Colour (0xff7f8896);
    p.productText = juce::Colour (0xffeef1f5);
    p.groove = juce::Colour (0xff15171b);
    p.tick = juce::Colour (0xff4a515c);
    p.knobTop = juce::Colour (0xff454b55);
    p.knobBottom = juce::Colour (0xff2a2e35);
    p.knobRim = juce::Colour (0xff50565f);
    p.knobShadow = juce::Colour (0xb0000000);
    p.pointer = juce::Colour (0xffeef1f5);
    // Same RGB as accent() with partial alpha, so on the dark panel the underlay is a faded form
    // of the accent.
    p.arcUnderlay = juce::Colour (0x4075fbc0);
    p.screenTop = juce::Colour (0xff15181c);
    p.screenBottom = juce::Colour (0xff0f1114);
    p.screenEdge = juce::Colour (0xff343a43);
    p.screenGrid = juce::Colour (0xff2a3038);
    p.screenText = juce::Colour (0xff7d8796);
    p.unlitLight = juce::Colour (0xff262c33);
    return p;
}

// Shared by both themes, so arcs and lights look the same whichever theme is chosen.
juce::Colour ArtPalette::accent()
{
    return juce::Colour (0xff75fbc0);
}

// BackgroundPainter draws the preset slot's halo and edge in this colour, at two different alphas.
juce::Colour ArtPalette::presetGlow()
{
    return juce::Colour (0xff0794f2);
}

juce::Colour ArtPalette::warmLight()
{
    return juce::Colour (0xffffd36e);
}

juce::Colour ArtPalette::hotLight()
{
    return juce::Colour (0xffff6f6f);
}
} // namespace nimbra::art
