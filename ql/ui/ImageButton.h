#pragma once

#include "ql/ui/FilmStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ql::ui
{
// A two-state toggle shown as one of two pictures. The picture lives in an image component
// that the owner adds above the button (addToParent does both), so clicks fall through to
// the button while the framework's own toggle drawing stays invisible.
class ImageButton : public juce::ToggleButton
{
public:
    // Only the pictures' data is used, and the off picture's bounds place the button.
    ImageButton (const FilmStrip& offPicture, const FilmStrip& onPicture, bool initialState);
    ~ImageButton() override;

    void setImages (const void* offData, int offSize, const void* onData, int onSize);

    // Places the button and its picture for a design scale factor.
    void setScale (float scale);

    // Runs the action once for every real change of the toggle state (not for hover or press
    // changes, nor for a state that returns to where it was before the handler ran), and once
    // at once when callNow is set, so the owner can apply the initial state.
    void setOnToggle (std::function<void()> action, bool callNow);

    // Takes and shows a state without a click or the toggle action: for buttons whose state
    // pictures something the owner keeps (what can be done now, which set is current).
    void showToggleState (bool on);

    // Adds the button, then its picture above it.
    void addToParent (juce::Component& parent);

    const juce::ImageComponent& getImageComponent() const noexcept { return imageComponent; }

private:
    void showPictureForState();

    juce::ImageComponent imageComponent;
    juce::Image offImage;
    juce::Image onImage;
    juce::Rectangle<int> bounds;
    bool lastState = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageButton)
};
} // namespace ql::ui
