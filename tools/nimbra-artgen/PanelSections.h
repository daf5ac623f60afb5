#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace nimbra::art
{
// The panel's raised sections and captions: what the background prints around the controls,
// whose places the editor's layout table gives.
class PanelSections
{
public:
    // A raised section with its small title, centred over a narrow column and in the top-left
    // corner otherwise.
    struct Section
    {
        const char* title;
        juce::Rectangle<int> bounds;
        bool centredTitle;
    };

    static const std::vector<Section>& sections();

    // The section around an area, or nullptr.
    static const Section* containing (juce::Rectangle<int> area);

    // The caption above the two snap buttons.
    static juce::Rectangle<int> snapCaption();
};
} // namespace nimbra::art
