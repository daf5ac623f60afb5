#include "ql/ui/ParameterButton.h"

namespace ql::ui
{
namespace
{
    bool isParameterOn (const juce::RangedAudioParameter* parameter)
    {
        return parameter != nullptr && parameter->getValue() != 0.0f;
    }
} // namespace

ParameterButton::ParameterButton (juce::AudioProcessorValueTreeState& parameters,
                                  const juce::String& parameterId, const FilmStrip& offPicture,
                                  const FilmStrip& onPicture)
    : ImageButton (offPicture, onPicture, isParameterOn (parameters.getParameter (parameterId)))
{
    // The button already shows the parameter's state, so the attachment's first update
    // changes nothing and runs no action. An unknown ID leaves a plain, unbound toggle.
    if (auto* parameter = parameters.getParameter (parameterId))
        attachment =
            std::make_unique<juce::ButtonParameterAttachment> (*parameter, *this, parameters.undoManager);
}

ParameterButton::~ParameterButton() = default;
} // namespace ql::ui
