#pragma once

#include "editor/EditorLayout.h"
#include "editor/EditorTheme.h"
#include "ql/ui/FilmStrip.h"

#include <juce_core/juce_core.h>

// The editor's embedded pictures, looked up by resource name, for a theme where they have one.
class EditorPictures
{
public:
    struct Data
    {
        const void* bytes = nullptr;
        int size = 0;
    };

    static Data named (const juce::String& resourceName);
    static Data themed (EditorTheme theme, const juce::String& pictureName);

    // Resource names without the theme's prefix.
    static juce::String stripName (const char* stem);
    static juce::String switchName (const char* stem, bool on);

    static juce::Array<ql::ui::FilmStrip> knobStrips (EditorTheme theme, const EditorLayout::Knob& knob);
    static ql::ui::FilmStrip picture (const Data& data, const EditorLayout::Box& box);
};
