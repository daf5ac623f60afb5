#pragma once

#include "parameters/NoteDivisions.h"
#include "parameters/ParameterIds.h"

#include <array>
#include <string_view>

// The host parameters in host order: what each one is, its range and its default.
// The processor builds its parameters from this table; tools read it to convert values.
namespace ParameterTable
{
enum class Kind
{
    floating, // a float with the min/max/step/skew range below
    integer,
    boolean
};

struct Entry
{
    const char* id;
    const char* name;
    Kind kind;
    float min;
    float max;
    float step; // 0 for continuous parameters
    float skew;
    float defaultValue;
    // Added after projects were first saved: a saved state that lacks it was written before it
    // existed, and restores it to its default rather than leaving it as it is.
    bool addedLater = false;
    // Played, not part of a sound: presets (and the editor's A/B sets) neither hold it nor
    // change it.
    bool performance = false;
};

inline constexpr float fineStep = 0.001f;
inline constexpr float finerStep = 0.0001f;
inline constexpr float noSkew = 1.0f;
inline constexpr float cutoffSkew = 0.2f;
inline constexpr float minCutoffHz = 10.0f;
inline constexpr float maxCutoffHz = 22000.0f;
inline constexpr float maxFeedback = 0.99f;
inline constexpr float minGainDb = -48.0f;
inline constexpr float maxGainDb = 12.0f;
inline constexpr float maxPitchSemitones = 12.0f;
inline constexpr float minDelaySeconds = 0.005f;
inline constexpr float maxDelaySeconds = 4.0f;
inline constexpr float defaultDelaySeconds = 0.2f;
inline constexpr float maxDensity = 128.0f;
inline constexpr float defaultDensity = 12.0f;
inline constexpr float defaultDelayBpmIndex = 2.0f;
inline constexpr float minLength = 0.1f;
inline constexpr float maxLength = 2.0f;
inline constexpr float maxWidth = 2.0f;

namespace id = ParameterIds;
using enum Kind;

inline constexpr std::array<Entry, ParameterIds::numParameters> entries { {
    { id::dryWet, "Dry-Wet", floating, 0.0f, 1.0f, fineStep, noSkew, 1.0f },
    { id::density, "Density", integer, 1.0f, maxDensity, 1.0f, noSkew, defaultDensity },
    { id::length, "Length", floating, minLength, maxLength, 0.0f, noSkew, 1.0f },
    { id::pitch, "Pitch", floating, -maxPitchSemitones, maxPitchSemitones, finerStep, noSkew, 0.0f },
    { id::delay, "Delay Seconds", floating, minDelaySeconds, maxDelaySeconds, finerStep, noSkew,
      defaultDelaySeconds },
    { id::delayBpm, "Delay BPM", integer, 0.0f, static_cast<float> (NoteDivisions::maxIndex), 1.0f, noSkew,
      defaultDelayBpmIndex },
    { id::delayWarp, "Delay-Warp", floating, 0.0f, 1.0f, fineStep, noSkew, 1.0f },
    { id::stereoSpread, "Stereo-Spread", floating, 0.0f, 1.0f, 0.0f, noSkew, 0.0f },
    { id::pitchSpread, "Pitch-Spread", floating, 0.0f, 1.0f, 0.0f, noSkew, 0.0f },
    { id::hiPassFreq, "Lo-Cut Freq", floating, minCutoffHz, maxCutoffHz, fineStep, cutoffSkew, minCutoffHz },
    { id::loPassFreq, "Hi-Cut Freq", floating, minCutoffHz, maxCutoffHz, fineStep, cutoffSkew, maxCutoffHz },
    { id::feedback1, "Feedback 1", floating, 0.0f, maxFeedback, fineStep, noSkew, 0.0f },
    { id::feedback2, "Feedback 2", floating, 0.0f, maxFeedback, fineStep, noSkew, 0.0f },
    { id::preWidth, "Pre-Width", floating, 0.0f, maxWidth, 0.0f, noSkew, 1.0f },
    { id::pan, "Pan", floating, 0.0f, 1.0f, 0.0f, noSkew, 0.5f },
    { id::direction, "Direction", floating, 0.0f, 1.0f, 0.0f, noSkew, 0.0f },
    { id::inputGain, "Input Gain", floating, minGainDb, maxGainDb, 0.0f, noSkew, 0.0f },
    { id::outputGain, "Output Gain", floating, minGainDb, maxGainDb, 0.0f, noSkew, 0.0f },
    { id::bpmSnap, "BPM Snap", boolean, 0.0f, 1.0f, 1.0f, noSkew, 0.0f },
    { id::pitchSnap, "Pitch Snap", boolean, 0.0f, 1.0f, 1.0f, noSkew, 0.0f },
    { id::freeze, "Freeze", boolean, 0.0f, 1.0f, 1.0f, noSkew, 0.0f, true, true },
} };

// The entry for an ID, or nullptr.
constexpr const Entry* find (std::string_view parameterId)
{
    for (const auto& entry : entries)
        if (parameterId == entry.id)
            return &entry;
    return nullptr;
}

// The default of a parameter, looked up while compiling: an unknown ID does not compile.
consteval float defaultOf (std::string_view parameterId)
{
    return find (parameterId)->defaultValue;
}

// The largest value of a parameter, looked up while compiling like its default.
consteval float maxOf (std::string_view parameterId)
{
    return find (parameterId)->max;
}
} // namespace ParameterTable
