#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Read access to one parameter's atomic raw value, as the audio path reads it once per block.
// A value outside the parameter's range (or not a number, which a misbehaving host can send)
// is brought back into the range, so no such value can reach the DSP.
class LiveParameter
{
public:
    LiveParameter() = default;
    LiveParameter (juce::AudioProcessorValueTreeState& parameters, const char* parameterId);

    float load() const noexcept
    {
        // Written by the framework on whichever thread sets the parameter, read here on the
        // audio thread. Relaxed: each parameter is a value of its own, read once per block.
        const auto raw = value->load (std::memory_order_relaxed);
        if (!std::isfinite (raw))
            return fallback;
        return juce::jlimit (min, max, raw);
    }

private:
    static inline std::atomic<float> unset { 0.0f };

    const std::atomic<float>* value = &unset;
    float min = 0.0f;
    float max = 0.0f;
    float fallback = 0.0f;
};
