#pragma once

#include "ql/ui/FilmStrip.h"
#include "ql/ui/SliderValueDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ql::ui
{
// A knob or fader bound to one parameter that draws nothing itself: its position shows
// through one or more film strips, each in an image layer of its own, so one value can drive
// a knob picture and a separate display. A badge shows the value while the mouse is over it
// and a right click opens a field for typing one.
//
// The layers, the badge and the entry field are siblings in the parent (added by
// addToParent), so all their bounds are in the parent's coordinates. Message thread only;
// host automation arrives through the parameter attachment on the message thread.
class MultiFilmStripSlider : public juce::Slider
{
public:
    MultiFilmStripSlider (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                          const juce::Array<FilmStrip>& filmStrips);
    ~MultiFilmStripSlider() override;

    // Adds the slider, then its layers above it (so the pictures show while clicks fall
    // through to the slider), then the hidden entry field and badge.
    void addToParent (juce::Component& parent);

    // Places slider, layers, badge and entry field for a design scale factor.
    void setScale (float scale);

    // Swaps the pictures (a theme change, say); the number of layers stays as constructed.
    void setFilmStrips (const juce::Array<FilmStrip>& filmStrips);

    void setDisplayFormat (const juce::String& suffix, int decimals, float multiplier);

    // Shows texts[(int) value] instead of a number, for stepped parameters such as divisions.
    void showValueTexts (const juce::StringArray& texts);

    void updateValueDisplay (float value);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void setVisible (bool shouldBeVisible) override;

    int getNumLayers() const noexcept { return layers.size(); }
    const juce::ImageComponent& getLayer (int index) const { return *layers.getUnchecked (index); }
    const SliderValueDisplay& getValueDisplay() const noexcept { return valueDisplay; }
    juce::Label& getEntryLabel() noexcept { return entryLabel; }

private:
    // What a layer was last given, so a value change that keeps the frame repaints nothing.
    struct ShownFrame
    {
        const void* imageData = nullptr;
        juce::Rectangle<int> area;

        bool operator== (const ShownFrame&) const = default;
    };

    void configureSlider();
    void createLayers();
    void configureEntryLabel();
    void handleValueChange();
    void handleEntry();
    void openEntryField();
    void closeEntryField();
    void showFrames (float value);
    void showFrame (int layerIndex, const FilmStrip& strip, float position);

    // Destroyed from the bottom up: entry field and badge first, the strips last.
    juce::Array<FilmStrip> strips;
    juce::OwnedArray<juce::ImageComponent> layers;
    std::vector<ShownFrame> shownFrames;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    juce::NormalisableRange<float> range;
    SliderValueDisplay valueDisplay;
    juce::Label entryLabel;
    juce::StringArray valueTexts;
    bool useValueTexts = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFilmStripSlider)
};
} // namespace ql::ui
