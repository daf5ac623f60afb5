#pragma once

#include "plugin/ParameterIds.h"

#include <array>

// Where everything sits on the editor's 1800 x 960 design canvas, and which pictures each
// control shows. Picture names are completed with the theme's prefix ("Light_" or "Dark_").
namespace EditorLayout
{
struct Box
{
    int x;
    int y;
    int width;
    int height;
};

struct Knob
{
    const char* parameterId;
    Box strip;
    const char* picture;
    Box window; // a second strip showing the filter curve; empty when width is 0
    const char* windowPicture;
    bool linear;
    const char* suffix;
    int decimals;
    float multiplier;
};

inline constexpr float designWidth = 1800.0f;
inline constexpr float designHeight = 960.0f;
inline constexpr int numFrames = 120;
inline constexpr Box none { 0, 0, 0, 0 };

namespace id = ParameterIds;

inline constexpr std::array<Knob, 18> knobs { {
    { id::inputGain, { 94, 210, 46, 476 }, "Input_Strip_jpg", none, nullptr, true, " dB", 2, 1.0f },
    { id::outputGain, { 1662, 210, 44, 476 }, "Output_Strip_jpg", none, nullptr, true, " dB", 2, 1.0f },
    { id::density, { 232, 184, 210, 210 }, "Density_Strip_jpg", none, nullptr, false, " Grains", 0, 1.0f },
    { id::length,
      { 528, 200, 174, 182 },
      "Length_Strip_jpg",
      none,
      nullptr,
      false,
      " % Delay Time",
      0,
      100.0f },
    { id::pitch, { 816, 198, 176, 184 }, "Pitch_Strip_jpg", none, nullptr, false, " Semi-Tones", 3, 1.0f },
    { id::pitchSpread,
      { 1104, 214, 218, 152 },
      "PitchSpread_Strip_jpg",
      none,
      nullptr,
      false,
      " %",
      0,
      100.0f },
    { id::stereoSpread,
      { 1322, 214, 216, 152 },
      "StereoSpread_Strip_jpg",
      none,
      nullptr,
      false,
      " %",
      0,
      100.0f },
    { id::feedback1, { 248, 438, 182, 182 }, "Feedback1_Strip_jpg", none, nullptr, false, " %", 1, 100.0f },
    { id::pan, { 456, 474, 44, 112 }, "Pan_Strip_jpg", none, nullptr, true, "", 0, 1.0f },
    { id::feedback2, { 528, 438, 182, 182 }, "Feedback2_Strip_jpg", none, nullptr, false, " %", 1, 100.0f },
    { id::delay, { 810, 438, 182, 182 }, "Delay_Strip_jpg", none, nullptr, false, " Seconds", 3, 1.0f },
    { id::delayBpm, { 810, 438, 182, 182 }, "Delay_Strip_jpg", none, nullptr, false, "", 0, 1.0f },
    { id::direction,
      { 1018, 474, 46, 112 },
      "Direction_Strip_jpg",
      none,
      nullptr,
      true,
      " % Reversed",
      0,
      100.0f },
    { id::delayWarp,
      { 1090, 438, 182, 182 },
      "DelayWarp_Strip_jpg",
      none,
      nullptr,
      false,
      " % Diffused",
      1,
      100.0f },
    { id::dryWet, { 1338, 404, 246, 246 }, "DryWet_Strip_jpg", none, nullptr, false, " %", 1, 100.0f },
    { id::hiPassFreq,
      { 130, 750, 134, 134 },
      "LoCut_Strip_jpg",
      { 274, 818, 126, 56 },
      "LoCutWindow_Strip_jpg",
      false,
      " Hz",
      1,
      1.0f },
    { id::loPassFreq,
      { 412, 750, 134, 134 },
      "HiCut_Strip_jpg",
      { 274, 762, 126, 56 },
      "HiCutWindow_Strip_jpg",
      false,
      " Hz",
      1,
      1.0f },
    { id::preWidth, { 604, 750, 134, 134 }, "PreWidth_Strip_jpg", none, nullptr, false, " %", 0, 100.0f },
} };

inline constexpr int delayKnob = 10;
inline constexpr int delayBpmKnob = 11;
inline constexpr int pitchKnob = 4;

inline constexpr Box bpmSnapButton { 708, 268, 46, 56 };
inline constexpr Box pitchSnapButton { 766, 268, 44, 56 };
inline constexpr Box themeButton { 1730, 10, 60, 60 };
inline constexpr Box logoButton { 10, 10, 64, 64 };
inline constexpr Box inputMeter { 140, 238, 44, 420 };
inline constexpr Box outputMeter { 1616, 238, 46, 420 };
inline constexpr Box presetBar { 1046, 776, 624, 84 };

inline constexpr int meterFrames = 13;
inline constexpr int meterFrameHeight = 420;
} // namespace EditorLayout
