#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace nimbra
{
// A whole-number parameter that hosts see as stepped. juce::AudioParameterInt counts its steps
// but calls itself continuous, so the VST3 wrapper gives it no step count and the LV2 wrapper
// no list of values; everything else (range, normalised mapping, rounding, saved values) is
// juce::AudioParameterInt's own.
class SteppedAudioParameterInt : public juce::AudioParameterInt
{
public:
    using juce::AudioParameterInt::AudioParameterInt;

    bool isDiscrete() const override;
};
} // namespace nimbra
