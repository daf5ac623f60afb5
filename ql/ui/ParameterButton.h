#pragma once

#include "ql/ui/ImageButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ql::ui
{
// An image button bound to a two-state parameter: a click sets the parameter to 1 or 0, and
// a change from the host or a preset sets the toggle state (on the message thread), which
// runs the owner's toggle action like a click would.
class ParameterButton : public ImageButton
{
public:
    ParameterButton (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                     const FilmStrip& offPicture, const FilmStrip& onPicture);
    ~ParameterButton() override;

private:
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterButton)
};
} // namespace ql::ui
