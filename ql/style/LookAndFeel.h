#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ql::style
{
// The maker's look: black popup menus with a rounded highlight, Montserrat text and an
// accent colour for secondary elements; black tooltips that follow the editor's scale; and
// sliders that draw nothing, because the film-strip pictures show them.
//
// The owner tells it the accent colour and the interface scale; both are read on every call,
// so a change shows at the next repaint. Until told, the accent is transparent and the scale
// 1. Message thread only.
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel() = default;

    void setAccentColour (juce::Colour colour) noexcept { accentColour = colour; }
    juce::Colour getAccentColour() const noexcept { return accentColour; }

    // Menu and tooltip text sizes are multiplied by it.
    void setScale (float newScale) noexcept { scale = newScale; }
    float getScale() const noexcept { return scale; }

    void drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                             const juce::PopupMenu::Options& options) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    int getMenuWindowFlags() override;

    void drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPosition,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    // The colours derived from the accent colour.
    juce::Colour getSeparatorColour() const;
    juce::Colour getAccentTextColour() const;
    static const juce::Colour highlightFill;

    static juce::Font menuFont();
    static juce::Font menuSideFont();

private:
    juce::TextLayout layoutTooltip (const juce::String& text) const;
    void drawSeparator (juce::Graphics& g, juce::Rectangle<int> area) const;
    static void drawTickCircle (juce::Graphics& g, juce::Rectangle<int> column, juce::Colour colour);
    static void drawSubMenuArrow (juce::Graphics& g, juce::Rectangle<int>& r);

    juce::Colour accentColour { 0x00000000 };
    float scale = 1.0f;
};
} // namespace ql::style
