#pragma once

#include "engine/EngineSettings.h"
#include "plugin/LiveParameter.h"

// The plug-in's parameters as the audio path reads them: each parameter's live raw value,
// bound once by ID, read once per block into the engine's settings together with the host's
// tempo and position. Here the host's units become the engine's: decibels become gain factors,
// and the free or tempo-synced delay becomes one DelayTime with the host's phase within it. The
// engine derives the rest (the grains' delay window and gain curve) from those settings.
//
// Threads: constructed outside processing; read on the audio thread, allocating nothing.
class EngineSettingsReader
{
public:
    explicit EngineSettingsReader (juce::AudioProcessorValueTreeState& parameters);

    // multiThreading is the caller's to fill in: it is not a parameter.
    EngineSettings read (const juce::AudioPlayHead::PositionInfo& position, double sampleRate) const noexcept;

    // The tempo of a host that reports none, or one that makes no sense.
    static constexpr float defaultBpm = 120.0f;

private:
    LiveParameter dryWet, density, length, pitch, delay, delayBpm, delayWarp, stereoSpread, pitchSpread,
        hiPassFreq, loPassFreq, feedback1, feedback2, preWidth, pan, direction, inputGain, outputGain,
        bpmSnap, freeze;
};
