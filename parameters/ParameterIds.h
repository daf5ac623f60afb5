#pragma once

// The one place that spells a parameter ID or a settings key. Host numbering and saved
// projects derive from these strings, so none of them may ever change.
namespace ParameterIds
{
inline constexpr const char* dryWet = "Dry-Wet";
inline constexpr const char* density = "Density";
inline constexpr const char* length = "Length";
inline constexpr const char* pitch = "Pitch";
inline constexpr const char* delay = "Delay";
inline constexpr const char* delayBpm = "DelayBPM";
inline constexpr const char* delayWarp = "Delay-Warp";
inline constexpr const char* stereoSpread = "Stereo-Spread";
inline constexpr const char* pitchSpread = "Pitch-Spread";
inline constexpr const char* hiPassFreq = "Hi-Pass Freq";
inline constexpr const char* loPassFreq = "Lo-Pass Freq";
inline constexpr const char* feedback1 = "Feedback 1";
inline constexpr const char* feedback2 = "Feedback 2";
inline constexpr const char* preWidth = "Pre-Width";
inline constexpr const char* pan = "Pan";
inline constexpr const char* direction = "Direction";
inline constexpr const char* inputGain = "Input Gain";
inline constexpr const char* outputGain = "Output Gain";
inline constexpr const char* bpmSnap = "BPM-Snap";
inline constexpr const char* pitchSnap = "Pitch-Snap";
// Added after the first twenty, so that their order and host numbers stay as projects saved them.
inline constexpr const char* freeze = "Freeze";

// Per-user settings keys: they share this set but are never host parameters.
inline constexpr const char* theme = "Theme";
inline constexpr const char* scale = "Scale";
inline constexpr const char* multiThreading = "MultiThreading";
// On, a preset load leaves "Dry-Wet" where it was.
inline constexpr const char* mixLock = "MixLock";

inline constexpr int numParameters = 21;
} // namespace ParameterIds
