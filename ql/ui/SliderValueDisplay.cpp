#include "ql/ui/SliderValueDisplay.h"

namespace ql::ui
{
namespace
{
    // Text width allowed per character, as a share of the badge height: generous enough for
    // the widest digits of the badge font.
    constexpr float characterWidthPerHeight = 0.4f;
    constexpr float cornerSizePerHeight = 0.33f;
    constexpr double textMarginPerHeight = 0.15;
    // A hair more than twice the margin, so the glyphs never touch the rounded edge.
    constexpr float fontHeightMargins = 2.01f;
    constexpr float textBrightness = 0.85f;
} // namespace

juce::String SliderValueDisplay::getDisplayText() const
{
    if (showOverrideText)
        return overrideText;

    // With no decimals the framework's stream formatting applies: up to six significant
    // digits without trailing zeros, so fractional percentages still read sensibly.
    const auto shown = static_cast<double> (multiplier * value);
    return juce::String (shown, decimals) + suffix;
}

void SliderValueDisplay::setOverrideText (const juce::String& text)
{
    overrideText = text;
    showOverrideText = true;
    growToFitText();
}

void SliderValueDisplay::showValue (float newValue)
{
    value = newValue;
    showOverrideText = false;
    growToFitText();
}

void SliderValueDisplay::setFormat (const juce::String& newSuffix, int newDecimals, float newMultiplier)
{
    // Typed entries are divided by the multiplier.
    jassert (newMultiplier != 0.0f);

    suffix = newSuffix;
    decimals = newDecimals;
    multiplier = newMultiplier;
}

void SliderValueDisplay::growToFitText()
{
    const auto characters = static_cast<float> (getDisplayText().length());
    const auto neededWidth = characters * characterWidthPerHeight * static_cast<float> (getHeight());

    if (neededWidth > static_cast<float> (getWidth()))
    {
        const auto newWidth = static_cast<int> (neededWidth);
        setBounds (getX() + (getWidth() - newWidth) / 2, getY(), newWidth, getHeight());
    }
}

void SliderValueDisplay::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerSizePerHeight * static_cast<float> (height));

    g.setColour (juce::Colours::white.withBrightness (textBrightness));
    const auto margin = static_cast<float> (height * textMarginPerHeight);
    g.setFont (g.getCurrentFont().withHeight (static_cast<float> (height) - fontHeightMargins * margin));

    const juce::Rectangle<int> textArea { static_cast<int> (margin), static_cast<int> (margin),
                                          static_cast<int> (static_cast<float> (width) - 2.0f * margin),
                                          static_cast<int> (static_cast<float> (height) - 2.0f * margin) };
    g.drawText (getDisplayText(), textArea, juce::Justification::centred, true);
}
} // namespace ql::ui
