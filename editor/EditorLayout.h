#pragma once

#include "parameters/ParameterIds.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

// Where everything sits on the editor's design canvas and which pictures show it: the one table
// that the editor, the art generator and the screenshot tool all read. Picture stems are
// completed with the theme's prefix ("Light_" or "Dark_") and the picture's kind.
namespace EditorLayout
{
struct Box
{
    int x;
    int y;
    int width;
    int height;

    juce::Rectangle<int> toRectangle() const { return { x, y, width, height }; }
};

inline constexpr int designWidth = 1800;
inline constexpr int designHeight = 960;

// A knob addresses this many positions of its strip, the maximum in frame 0. The strip holds
// one frame more, for the very minimum, which the knob never shows.
inline constexpr int stripPositions = 120;
inline constexpr int stripFrames = stripPositions + 1;

// Meters run from every light on (frame 0) to none.
inline constexpr int meterFrames = 13;

// A film strip "<theme>_<stem>_Strip_jpg", each frame the size of its rectangle.
struct Strip
{
    const char* stem;
    Box bounds;
};

// How the badge shows the value: the number times the multiplier with its decimals and suffix,
// or the note division it selects.
struct Badge
{
    const char* suffix;
    int decimals;
    float multiplier;
    bool noteDivision = false;
};

enum class Style
{
    rotary,
    linear
};

struct Knob
{
    const char* parameterId;
    // Printed on the panel under the knob (inside the window of a filter).
    const char* label;
    Style style;
    // Neutral in the middle of its travel, so its value is pictured from there.
    bool centred;
    Strip strip;
    // The small display a filter knob drives as well; no stem when there is none.
    Strip window;
    Badge badge;
};

inline constexpr Strip noWindow { nullptr, { 0, 0, 0, 0 } };

namespace id = ParameterIds;

// In z-order, bottom first. "Delay" and "DelayBPM" share one place and one strip; exactly one
// of them is visible.
// clang-format off
inline constexpr std::array<Knob, 18> knobs { {
    { id::inputGain, "Input Gain", Style::linear, false, { "Input", { 94, 210, 46, 476 } }, noWindow, { " dB", 2, 1.0f } },
    { id::outputGain, "Output Gain", Style::linear, false, { "Output", { 1662, 210, 44, 476 } }, noWindow, { " dB", 2, 1.0f } },
    { id::density, "Density", Style::rotary, false, { "Density", { 232, 184, 210, 210 } }, noWindow, { " Grains", 0, 1.0f } },
    { id::length, "Length", Style::rotary, false, { "Length", { 528, 200, 174, 182 } }, noWindow, { " % Delay Time", 0, 100.0f } },
    { id::pitch, "Pitch", Style::rotary, true, { "Pitch", { 816, 198, 176, 184 } }, noWindow, { " Semi-Tones", 3, 1.0f } },
    { id::pitchSpread, "Pitch-Spread", Style::rotary, false, { "PitchSpread", { 1104, 214, 218, 152 } }, noWindow, { " %", 0, 100.0f } },
    { id::stereoSpread, "Stereo-Spread", Style::rotary, false, { "StereoSpread", { 1322, 214, 216, 152 } }, noWindow, { " %", 0, 100.0f } },
    { id::feedback1, "Feedback 1", Style::rotary, false, { "Feedback1", { 248, 438, 182, 182 } }, noWindow, { " %", 1, 100.0f } },
    { id::pan, "Pan", Style::linear, true, { "Pan", { 456, 474, 44, 112 } }, noWindow, { "", 0, 1.0f } },
    { id::feedback2, "Feedback 2", Style::rotary, false, { "Feedback2", { 528, 438, 182, 182 } }, noWindow, { " %", 1, 100.0f } },
    { id::delay, "Delay", Style::rotary, false, { "Delay", { 810, 438, 182, 182 } }, noWindow, { " Seconds", 3, 1.0f } },
    { id::delayBpm, "Delay", Style::rotary, false, { "Delay", { 810, 438, 182, 182 } }, noWindow, { "", 0, 1.0f, true } },
    { id::direction, "Direction", Style::linear, false, { "Direction", { 1018, 474, 46, 112 } }, noWindow, { " % Reversed", 0, 100.0f } },
    { id::delayWarp, "Delay-Warp", Style::rotary, false, { "DelayWarp", { 1090, 438, 182, 182 } }, noWindow, { " % Diffused", 1, 100.0f } },
    { id::dryWet, "Dry-Wet", Style::rotary, false, { "DryWet", { 1338, 404, 246, 246 } }, noWindow, { " %", 1, 100.0f } },
    { id::hiPassFreq, "Lo-Cut", Style::rotary, false, { "LoCut", { 130, 750, 134, 134 } }, { "LoCutWindow", { 274, 818, 126, 56 } }, { " Hz", 1, 1.0f } },
    { id::loPassFreq, "Hi-Cut", Style::rotary, false, { "HiCut", { 412, 750, 134, 134 } }, { "HiCutWindow", { 274, 762, 126, 56 } }, { " Hz", 1, 1.0f } },
    { id::preWidth, "Pre-Width", Style::rotary, true, { "PreWidth", { 604, 750, 134, 134 } }, noWindow, { " %", 0, 100.0f } },
} };
// clang-format on

// Two-picture switches bound to a parameter: "<theme>_<stem>_off_jpg" and "..._on_jpg".
struct SnapButton
{
    const char* parameterId;
    const char* stem;
    const char* label;
    const char* tooltip;
    Box bounds;
};

inline constexpr std::array<SnapButton, 2> snapButtons { {
    { id::bpmSnap, "BPM", "BPM", "Snaps Delay Slider to BPM", { 708, 268, 46, 56 } },
    { id::pitchSnap, "SNAP", "Pitch", "Snaps Pitch Slider to Semi-Tones", { 766, 268, 44, 56 } },
} };

// The other keys, each a pair of pictures "<theme>_<stem>_off_jpg" and "..._on_jpg" like the
// switches: "Freeze", drawn large, and the keys of the editor's own actions, whose "on" picture
// shows that they can act (undo, redo) or that set B is the current one (compare, copy).
enum class KeyLook
{
    freeze,
    undo,
    redo,
    compare,
    copy
};

struct Key
{
    KeyLook look;
    const char* stem;
    // Printed on the panel under the key, or nullptr.
    const char* label;
    const char* tooltip;
    Box bounds;
};

inline constexpr Key freezeKey { KeyLook::freeze,
                                 "Freeze",
                                 "Freeze",
                                 "Freeze: the delay memory holds what it has, and the grains keep playing it",
                                 { 841, 764, 108, 108 } };
inline constexpr Key undoKey { KeyLook::undo, "Undo", nullptr, "Undo (Ctrl+Z)", { 1046, 856, 64, 46 } };
inline constexpr Key redoKey { KeyLook::redo, "Redo", nullptr, "Redo (Ctrl+Shift+Z)", { 1118, 856, 64, 46 } };
inline constexpr Key compareKey {
    KeyLook::compare, "Compare", nullptr, "Switches between settings A and B", { 1470, 856, 128, 46 }
};
inline constexpr Key copyKey {
    KeyLook::copy, "Copy", nullptr, "Copies the current settings to the other set", { 1606, 856, 64, 46 }
};
inline constexpr std::array<Key, 5> keys { freezeKey, undoKey, redoKey, compareKey, copyKey };

// A column of lights, "<theme>_<stem>_Strip_jpg": meterFrames frames of the rectangle's size.
struct Meter
{
    const char* stem;
    Box bounds;
};

inline constexpr Meter inputMeter { "InputLights", { 140, 238, 44, 420 } };
inline constexpr Meter outputMeter { "OutputLights", { 1616, 238, 46, 420 } };
inline constexpr std::array<Meter, 2> meters { inputMeter, outputMeter };

inline constexpr Box themeButton { 1730, 10, 60, 60 };
inline constexpr Box logoButton { 10, 10, 64, 64 };
inline constexpr Box presetBar { 1046, 760, 624, 84 };

// The knob or switch bound to a parameter, or nullptr when the table has none.
constexpr const Knob* findKnob (std::string_view parameterId)
{
    for (const auto& knob : knobs)
        if (parameterId == knob.parameterId)
            return &knob;
    return nullptr;
}

constexpr const SnapButton* findSnapButton (std::string_view parameterId)
{
    for (const auto& button : snapButtons)
        if (parameterId == button.parameterId)
            return &button;
    return nullptr;
}

// Every strip picture once, in knob order with a filter's window after its knob: the pictures
// the art generator paints.
struct StripPicture
{
    const Knob* knob;
    const Strip* strip;
    bool isWindow;
};

inline std::vector<StripPicture> stripPictures()
{
    std::vector<StripPicture> pictures;
    for (const auto& knob : knobs)
    {
        const auto painted = [&] (const char* stem)
        {
            return std::any_of (pictures.begin(), pictures.end(),
                                [stem] (const auto& picture)
                                { return std::string_view (stem) == picture.strip->stem; });
        };
        if (!painted (knob.strip.stem))
            pictures.push_back ({ &knob, &knob.strip, false });
        if (knob.window.stem != nullptr)
            pictures.push_back ({ &knob, &knob.window, true });
    }
    return pictures;
}
} // namespace EditorLayout
