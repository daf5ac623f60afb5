#pragma once

#include "editor/EditorLayout.h"
#include "ql/ui/FilmStrip.h"

#include <juce_core/juce_core.h>

// The editor's embedded pictures, looked up by resource name for a theme (0 light, 1 dark).
class EditorPictures
{
public:
    struct Data
    {
        const void* bytes = nullptr;
        int size = 0;
    };

    static bool isKnownTheme (int theme) noexcept { return theme == 0 || theme == 1; }

    static Data named (const juce::String& resourceName);
    static Data themed (int theme, const juce::String& pictureName);

    static juce::Array<ql::ui::FilmStrip> knobStrips (int theme, const EditorLayout::Knob& knob);
    static ql::ui::FilmStrip picture (const Data& data, const EditorLayout::Box& box);
    static juce::Rectangle<int> rectangle (const EditorLayout::Box& box);
};
