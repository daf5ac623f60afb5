#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A short plucked phrase in stereo, synthesised so a demo render needs no sample file.
class DemoPhrase
{
public:
    static juce::AudioBuffer<float> render (double sampleRate);
};
