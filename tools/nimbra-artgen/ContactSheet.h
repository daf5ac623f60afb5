#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace nimbra::art
{
// Composites the embedded pictures of one theme the way the editor will: the panel, and on it
// every strip's frame at its design rectangle. Two panels are stacked: the top one shows frame
// 0 of every strip (meters full, switches and keys on), the bottom one frame 60 (meters half,
// switches and keys off); below them, each switch's and key's tooltip.
class ContactSheet
{
public:
    enum class Theme
    {
        light,
        dark
    };

    static juce::Image compose (Theme theme);
    static juce::String fileNameFor (Theme theme);

private:
    struct Moment
    {
        int stripFrame, meterFrame;
        bool snapsOn;
        const char* caption;
    };

    static void paintPanel (juce::Graphics& g, const juce::String& prefix, Theme theme, const Moment& moment);
    static void paintCaption (juce::Graphics& g, juce::Rectangle<int> band, const juce::String& text);
    static void paintPresetIcons (juce::Graphics& g);
    static void paintTooltips (juce::Graphics& g, juce::Rectangle<int> area);
};
} // namespace nimbra::art
