/*
 * Binds the audio path's reader to one parameter's raw atomic value, and keeps its range and its
 * default in plain units.
 */
#include "plugin/LiveParameter.h"

LiveParameter::LiveParameter (juce::AudioProcessorValueTreeState& parameters, const char* parameterId)
{
    auto* parameter = parameters.getParameter (parameterId);
    auto* raw = parameters.getRawParameterValue (parameterId);
    jassert (parameter != nullptr && raw != nullptr);
    // An unknown ID leaves value on unset and the range at 0 to 0, so load returns 0.
    if (parameter == nullptr || raw == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    value = raw;
    min = range.start;
    max = range.end;
    fallback = parameter->convertFrom0to1 (parameter->getDefaultValue());
}
