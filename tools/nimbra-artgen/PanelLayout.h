#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace nimbra::art
{
// Where every picture of the 1800 x 960 panel sits, and what the panel prints beside it: the
// generator paints to these rectangles and the contact sheet composites onto them.
class PanelLayout
{
public:
    enum class Kind
    {
        rotary,
        fader,
        filterWindow
    };

    // Where a value arc or fader fill starts: at the bottom of the travel, or in the middle
    // for controls whose neutral setting is the centre.
    enum class Origin
    {
        minimum,
        centre
    };

    // A control's film strip: "<theme>_<stem>_Strip.jpg", one frame per rectangle.
    struct Control
    {
        const char* stem;
        const char* parameterId;
        const char* label; // printed under the control, or inside it for the filter windows
        Kind kind;
        Origin origin;
        juce::Rectangle<int> bounds;
    };

    struct Meter
    {
        const char* stem;
        juce::Rectangle<int> bounds;
    };

    struct SnapButton
    {
        const char* stem;
        const char* label;
        juce::Rectangle<int> bounds;
    };

    // A raised section of the panel with its small title, centred over a narrow column and
    // in the top-left corner otherwise.
    struct Section
    {
        const char* title;
        juce::Rectangle<int> bounds;
        bool centredTitle;
    };

    static constexpr int width = 1800;
    static constexpr int height = 960;
    static constexpr int stripFrames = 121; // 120 shown positions, the last frame unused
    static constexpr int meterFrames = 13;

    static const std::vector<Control>& controls();
    static const std::vector<Meter>& meters();
    static const std::vector<SnapButton>& snapButtons();
    static const std::vector<Section>& sections();

    static juce::Rectangle<int> logo();
    static juce::Rectangle<int> themeSwitch();
    static juce::Rectangle<int> presetBar();
    // The caption above the two snap buttons.
    static juce::Rectangle<int> snapCaption();

    // The normalised value frame `frame` of a strip stands for: 1 at the top, 0 at frame 120.
    static double valueOfFrame (int frame);
};
} // namespace nimbra::art
