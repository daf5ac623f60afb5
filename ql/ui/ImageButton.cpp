/*
 * Shows a toggle's state as one of two cached pictures in a sibling image component, with the
 * framework's own drawing made invisible. The constructor's state handler simply follows the
 * toggle, while setOnToggle replaces it with one that also runs the owner's action. Both handlers
 * record lastState, so hover and press messages, and states set through showToggleState, are not
 * taken as toggles.
 */
#include "ql/ui/ImageButton.h"

namespace ql::ui
{
ImageButton::ImageButton (const FilmStrip& offPicture, const FilmStrip& onPicture, bool initialState)
    : offImage (loadCachedImage (offPicture.imageData, offPicture.imageSize))
    , onImage (loadCachedImage (onPicture.imageData, onPicture.imageSize))
    , bounds (offPicture.bounds)
{
    // Text and tick are drawn fully transparent, so only the picture shows.
    for (const auto colourId : { textColourId, tickColourId, tickDisabledColourId })
        setColour (colourId, juce::Colours::white.withAlpha (0.0f));

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    imageComponent.setImagePlacement (juce::RectanglePlacement::centred);
    imageComponent.setInterceptsMouseClicks (false, false);

    // The button's state messages also report hover and press changes; the picture simply
    // follows whatever the toggle state is at each of them.
    onStateChange = [this]
    {
        showPictureForState();
        lastState = getToggleState();
    };

    setToggleState (initialState, juce::dontSendNotification);
    showPictureForState();
    lastState = initialState;
}

ImageButton::~ImageButton() = default;

void ImageButton::setImages (const void* offData, int offSize, const void* onData, int onSize)
{
    offImage = loadCachedImage (offData, offSize);
    onImage = loadCachedImage (onData, onSize);
    showPictureForState();
}

void ImageButton::setScale (float scale)
{
    const auto scaled = scaleDesignBounds (bounds, scale);
    setBounds (scaled);
    imageComponent.setBounds (scaled);
}

void ImageButton::setOnToggle (std::function<void()> action, bool callNow)
{
    onStateChange = [this, action]
    {
        const auto state = getToggleState();
        // Hover and press messages, and a state already taken through showToggleState, leave state
        // equal to lastState and run nothing.
        if (state == lastState)
            return;

        if (action)
            action();

        showPictureForState();
        lastState = state;
    };

    // This runs whatever lastState is, so the owner can apply the current state at once.
    if (callNow && action)
        action();
}

void ImageButton::showToggleState (bool on)
{
    setToggleState (on, juce::dontSendNotification);
    showPictureForState();
    // Recording the state here keeps the toggle handler from treating it as a change at the next
    // state message.
    lastState = on;
}

void ImageButton::addToParent (juce::Component& parent)
{
    parent.addAndMakeVisible (*this);
    parent.addAndMakeVisible (imageComponent);
}

void ImageButton::showPictureForState()
{
    imageComponent.setImage (getToggleState() ? onImage : offImage);
}
} // namespace ql::ui
