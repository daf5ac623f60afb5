/*
 * Looks up the editor's embedded pictures in BinaryData by resource name and wraps their bytes
 * with a layout box into FilmStrip values. Themed names take a "Dark_" or "Light_" prefix, and a
 * stem takes a "_Strip_jpg" suffix or an "_on_jpg" / "_off_jpg" suffix. A knob gets its main
 * strip, plus a second one when its window has a stem.
 */
#include "editor/EditorPictures.h"

#include <BinaryData.h>

EditorPictures::Data EditorPictures::named (const juce::String& resourceName)
{
    int size = 0;
    const auto* bytes = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);
    // An unknown name gives null bytes and a size of 0, whatever getNamedResource left in size.
    return { bytes, bytes != nullptr ? size : 0 };
}

EditorPictures::Data EditorPictures::themed (EditorTheme theme, const juce::String& pictureName)
{
    return named ((theme == EditorTheme::dark ? "Dark_" : "Light_") + pictureName);
}

juce::String EditorPictures::stripName (const char* stem)
{
    return juce::String (stem) + "_Strip_jpg";
}

juce::String EditorPictures::switchName (const char* stem, bool on)
{
    return juce::String (stem) + (on ? "_on_jpg" : "_off_jpg");
}

ql::ui::FilmStrip EditorPictures::picture (const Data& data, const EditorLayout::Box& box)
{
    return { data.bytes, data.size, box.toRectangle(), EditorLayout::stripPositions };
}

juce::Array<ql::ui::FilmStrip> EditorPictures::knobStrips (EditorTheme theme, const EditorLayout::Knob& knob)
{
    juce::Array<ql::ui::FilmStrip> strips;
    strips.add (picture (themed (theme, stripName (knob.strip.stem)), knob.strip.bounds));
    // A null window stem means the knob has only its main strip.
    if (knob.window.stem != nullptr)
        strips.add (picture (themed (theme, stripName (knob.window.stem)), knob.window.bounds));
    return strips;
}
