#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ql::ui
{
// The rounded badge that shows a knob's value (or a text standing for it) while the mouse is
// over the knob. It lives beside the knob in the knob's parent and widens itself, centred,
// when its text would not fit.
class SliderValueDisplay : public juce::Component
{
public:
    SliderValueDisplay() = default;

    juce::String getDisplayText() const;

    // Shows the text in place of the number until the next number is shown.
    void setOverrideText (const juce::String& text);

    // Shows a number in the current format.
    void showValue (float newValue);

    void setFormat (const juce::String& newSuffix, int newDecimals, float newMultiplier);
    float getMultiplier() const noexcept { return multiplier; }

    // Widens the badge about its centre until the text fits; it never shrinks here, because
    // the owner puts it back to the knob's width whenever it lays the knob out.
    void growToFitText();

    void paint (juce::Graphics& g) override;

private:
    float value = 0.0f;
    int decimals = 0;
    float multiplier = 1.0f;
    juce::String suffix;
    juce::String overrideText;
    bool showOverrideText = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderValueDisplay)
};
} // namespace ql::ui
