#include "editor/EditorPictures.h"

#include <BinaryData.h>

EditorPictures::Data EditorPictures::named (const juce::String& resourceName)
{
    int size = 0;
    const auto* bytes = BinaryData::getNamedResource (resourceName.toRawUTF8(), size);
    return { bytes, bytes != nullptr ? size : 0 };
}

EditorPictures::Data EditorPictures::themed (int theme, const juce::String& pictureName)
{
    return named ((theme == 1 ? "Dark_" : "Light_") + pictureName);
}

juce::Rectangle<int> EditorPictures::rectangle (const EditorLayout::Box& box)
{
    return { box.x, box.y, box.width, box.height };
}

ql::ui::FilmStrip EditorPictures::picture (const Data& data, const EditorLayout::Box& box)
{
    return { data.bytes, data.size, rectangle (box), EditorLayout::numFrames };
}

juce::Array<ql::ui::FilmStrip> EditorPictures::knobStrips (int theme, const EditorLayout::Knob& knob)
{
    juce::Array<ql::ui::FilmStrip> strips;
    strips.add (picture (themed (theme, knob.picture), knob.strip));
    if (knob.windowPicture != nullptr)
        strips.add (picture (themed (theme, knob.windowPicture), knob.window));
    return strips;
}
