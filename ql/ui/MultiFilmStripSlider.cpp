#include "ql/ui/MultiFilmStripSlider.h"

namespace ql::ui
{
namespace
{
    // The frame for the very minimum would lie one past the last addressable frame.
    constexpr float lastFramePosition = 0.999f;

    // Badge and entry field sizes in design pixels.
    constexpr float badgeHeight = 40.0f;
    constexpr float entryWidth = 140.0f;
    constexpr float entryHeight = 40.0f;
    constexpr float entryFontHeight = 30.0f;

    // What survives of typed text: enough for a signed decimal, so units and suffixes typed
    // along with the number do no harm.
    const char* const enteredNumberCharacters = "1234567890.-";
    const char* const digits = "1234567890";

    // A drag that leaves the knob keeps the badge: the release decides (see mouseUp). The
    // framework usually holds the exit back until the release; an exit that still arrives
    // with a button held or after a drag belongs to that drag.
    bool isDragInProgress (const juce::MouseEvent& e)
    {
        return e.mouseWasDraggedSinceMouseDown() || e.mods.isAnyMouseButtonDown();
    }
} // namespace

MultiFilmStripSlider::MultiFilmStripSlider (juce::AudioProcessorValueTreeState& parameters,
                                            const juce::String& parameterId,
                                            const juce::Array<FilmStrip>& filmStrips)
    : strips (filmStrips)
    , range (parameters.getParameterRange (parameterId))
{
    configureSlider();
    createLayers();

    onValueChange = [this] { handleValueChange(); };
    handleValueChange();

    if (auto* parameter = parameters.getParameter (parameterId))
        attachment =
            std::make_unique<juce::SliderParameterAttachment> (*parameter, *this, parameters.undoManager);

    configureEntryLabel();
}

MultiFilmStripSlider::~MultiFilmStripSlider() = default;

void MultiFilmStripSlider::configureSlider()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);

    for (const auto colourId :
         { trackColourId, backgroundColourId, rotarySliderFillColourId, rotarySliderOutlineColourId,
           textBoxOutlineColourId, thumbColourId, textBoxTextColourId })
        setColour (colourId, juce::Colours::transparentBlack);

    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    // Unbound, the slider moves over the same 0 to 1 range its pictures follow; bound, the
    // attachment gives it the parameter's range.
    setNormalisableRange ({ range.start, range.end, range.interval, range.skew });
}

void MultiFilmStripSlider::createLayers()
{
    for (int i = 0; i < strips.size(); ++i)
    {
        auto* layer = layers.add (std::make_unique<juce::ImageComponent>());
        layer->setImagePlacement (juce::RectanglePlacement::centred);
        layer->setInterceptsMouseClicks (false, false);
    }
    shownFrames.resize (static_cast<size_t> (layers.size()));
}

void MultiFilmStripSlider::configureEntryLabel()
{
    entryLabel.onTextChange = [this] { handleEntry(); };
    // However editing ends (return, escape, a click elsewhere), the field closes; a changed
    // text is committed by handleEntry just afterwards.
    entryLabel.onEditorHide = [this] { entryLabel.setVisible (false); };
    entryLabel.setEditable (true, false, false);
    entryLabel.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    entryLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    entryLabel.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    entryLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    entryLabel.setInterceptsMouseClicks (false, false);
}

void MultiFilmStripSlider::addToParent (juce::Component& parent)
{
    parent.addAndMakeVisible (*this);

    for (auto* layer : layers)
        parent.addAndMakeVisible (*layer);

    parent.addChildComponent (entryLabel);
    parent.addChildComponent (valueDisplay);
    valueDisplay.setInterceptsMouseClicks (false, false);
}

void MultiFilmStripSlider::setScale (float scale)
{
    const auto sliderBounds =
        strips.isEmpty() ? juce::Rectangle<int>() : scaleDesignBounds (strips[0].bounds, scale);
    setBounds (sliderBounds);

    for (int i = 0; i < layers.size(); ++i)
        layers[i]->setBounds (scaleDesignBounds (strips[i].bounds, scale));

    // The badge straddles the knob's bottom edge.
    const auto scaledBadgeHeight = scale * badgeHeight;
    const auto badgeY =
        static_cast<int> (sliderBounds.getBottom() - static_cast<double> (scaledBadgeHeight) * 0.5);
    valueDisplay.setBounds (sliderBounds.getX(), badgeY, sliderBounds.getWidth(),
                            std::max (0, static_cast<int> (scaledBadgeHeight)));

    const auto badge = valueDisplay.getBounds();
    const auto fieldWidth = static_cast<int> (scale * entryWidth);
    const auto fieldHeight = static_cast<int> (scale * entryHeight);
    entryLabel.setBounds (badge.getX() + (badge.getWidth() - fieldWidth) / 2,
                          badge.getY() + (badge.getHeight() - fieldHeight) / 2, fieldWidth, fieldHeight);
    // The label repaints only when the font really changes.
    entryLabel.setFont (juce::FontOptions().withHeight (scale * entryFontHeight));

    updateValueDisplay (static_cast<float> (getValue()));
}

void MultiFilmStripSlider::setFilmStrips (const juce::Array<FilmStrip>& filmStrips)
{
    strips = filmStrips;
    showFrames (static_cast<float> (getValue()));
}

void MultiFilmStripSlider::setDisplayFormat (const juce::String& suffix, int decimals, float multiplier)
{
    useValueTexts = false;
    valueDisplay.setFormat (suffix, decimals, multiplier);
}

void MultiFilmStripSlider::showValueTexts (const juce::StringArray& texts)
{
    valueTexts = texts;
    useValueTexts = true;
    updateValueDisplay (static_cast<float> (getValue()));
}

void MultiFilmStripSlider::updateValueDisplay (float value)
{
    if (useValueTexts)
    {
        // Compared as unsigned, a negative index is out of range like one past the end.
        const auto index = static_cast<unsigned int> (static_cast<int> (value));
        const auto text = index < static_cast<unsigned int> (valueTexts.size())
                              ? valueTexts[static_cast<int> (index)]
                              : juce::String();
        valueDisplay.setOverrideText (text);
    }
    else
    {
        valueDisplay.showValue (value);
    }

    valueDisplay.repaint();
}

void MultiFilmStripSlider::handleValueChange()
{
    const auto value = static_cast<float> (getValue());
    updateValueDisplay (value);
    showFrames (value);
}

void MultiFilmStripSlider::showFrames (float value)
{
    // Through the parameter's own normalisation, so skewed parameters turn the picture the
    // way the host's generic editor would move them.
    const auto position = std::min (1.0f - range.convertTo0to1 (value), lastFramePosition);

    for (int i = 0; i < layers.size(); ++i)
        showFrame (i, strips[i], position);
}

void MultiFilmStripSlider::showFrame (int layerIndex, const FilmStrip& strip, float position)
{
    const auto frame = static_cast<int> (static_cast<float> (strip.numFrames) * position);
    const ShownFrame wanted { strip.imageData,
                              { 0, frame * strip.bounds.getHeight(), strip.bounds.getWidth(),
                                strip.bounds.getHeight() } };

    auto& shown = shownFrames[static_cast<size_t> (layerIndex)];
    if (wanted == shown)
        return;

    shown = wanted;
    // A sub-image shares the strip's pixels: no copy per value change.
    layers[layerIndex]->setImage (
        loadCachedImage (strip.imageData, strip.imageSize).getClippedImage (wanted.area));
}

void MultiFilmStripSlider::handleEntry()
{
    const auto typed = entryLabel.getText().retainCharacters (enteredNumberCharacters);

    if (typed.containsAnyOf (digits))
    {
        const auto entered = static_cast<float> (typed.getDoubleValue()) / valueDisplay.getMultiplier();
        // The slider clamps and snaps the value; the attachment passes it on to the parameter,
        // as one gesture, so that hosts and the editor's undo see one edit.
        const ScopedDragNotification typing (*this);
        setValue (static_cast<double> (entered), juce::sendNotificationSync);
    }

    closeEntryField();
}

void MultiFilmStripSlider::openEntryField()
{
    valueDisplay.setVisible (false);
    entryLabel.setText (valueDisplay.getDisplayText(), juce::dontSendNotification);
    entryLabel.setVisible (true);
    entryLabel.toFront (false);
    entryLabel.showEditor();
}

void MultiFilmStripSlider::closeEntryField()
{
    entryLabel.hideEditor (true);
    entryLabel.setText ({}, juce::dontSendNotification);
    entryLabel.setVisible (false);
}

void MultiFilmStripSlider::mouseEnter (const juce::MouseEvent&)
{
    valueDisplay.setVisible (true);
    valueDisplay.toFront (false);
}

void MultiFilmStripSlider::mouseExit (const juce::MouseEvent& e)
{
    if (!isDragInProgress (e))
        valueDisplay.setVisible (false);
}

void MultiFilmStripSlider::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);

    if (e.mods.isRightButtonDown())
        openEntryField();
}

void MultiFilmStripSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);

    if (!getLocalBounds().contains (e.getPosition()))
        valueDisplay.setVisible (false);
}

void MultiFilmStripSlider::setVisible (bool shouldBeVisible)
{
    for (auto* layer : layers)
        layer->setVisible (shouldBeVisible);

    juce::Slider::setVisible (shouldBeVisible);

    // A hidden knob leaves nothing of itself floating over whatever takes its place.
    if (!shouldBeVisible)
    {
        valueDisplay.setVisible (false);
        closeEntryField();
    }
}
} // namespace ql::ui
