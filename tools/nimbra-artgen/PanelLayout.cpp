/*
 * Holds the panel's fixed geometry. Each table is a function-local static, built on its first call
 * and returned by reference, so every caller shares one copy for the life of the program. A
 * control ties a strip stem to a parameter id, a label, a kind and an origin. The single
 * rectangles are returned by value. valueOfFrame maps a strip frame number to the normalised value
 * that frame shows.
 */
#include "PanelLayout.h"

#include "plugin/ParameterIds.h"

namespace nimbra::art
{
namespace
{
    using Kind = PanelLayout::Kind;
    using Origin = PanelLayout::Origin;
    namespace id = ParameterIds;

    // 121 - 1 = 120, the divisor in valueOfFrame, so frame 120 comes out as exactly 0.
    constexpr int lastShownFrame = PanelLayout::stripFrames - 1;
} // namespace

const std::vector<PanelLayout::Control>& PanelLayout::controls()
{
    // Bounds are { x, y, width, height } in panel pixels: the Input fader starts at x 94, y 210
    // and is 46 wide and 476 tall. LoCutWindow and HiCutWindow reuse the parameter ids of LoCut
    // and HiCut, so each of those two ids drives two strips. The two windows stack at x 274, with
    // HiCutWindow at y 762 to 818 directly above LoCutWindow at y 818 to 874.
    static const std::vector<Control> table {
        { "Input", id::inputGain, "Input Gain", Kind::fader, Origin::minimum, { 94, 210, 46, 476 } },
        { "Output", id::outputGain, "Output Gain", Kind::fader, Origin::minimum, { 1662, 210, 44, 476 } },
        { "Density", id::density, "Density", Kind::rotary, Origin::minimum, { 232, 184, 210, 210 } },
        { "Length", id::length, "Length", Kind::rotary, Origin::minimum, { 528, 200, 174, 182 } },
        { "Pitch", id::pitch, "Pitch", Kind::rotary, Origin::centre, { 816, 198, 176, 184 } },
        { "PitchSpread",
          id::pitchSpread,
          "Pitch-Spread",
          Kind::rotary,
          Origin::minimum,
          { 1104, 214, 218, 152 } },
        { "StereoSpread",
          id::stereoSpread,
          "Stereo-Spread",
          Kind::rotary,
          Origin::minimum,
          { 1322, 214, 216, 152 } },
        { "Feedback1", id::feedback1, "Feedback 1", Kind::rotary, Origin::minimum, { 248, 438, 182, 182 } },
        { "Pan", id::pan, "Pan", Kind::fader, Origin::centre, { 456, 474, 44, 112 } },
        { "Feedback2", id::feedback2, "Feedback 2", Kind::rotary, Origin::minimum, { 528, 438, 182, 182 } },
        { "Delay", id::delay, "Delay", Kind::rotary, Origin::minimum, { 810, 438, 182, 182 } },
        { "Direction", id::direction, "Direction", Kind::fader, Origin::minimum, { 1018, 474, 46, 112 } },
        { "DelayWarp", id::delayWarp, "Delay-Warp", Kind::rotary, Origin::minimum, { 1090, 438, 182, 182 } },
        { "DryWet", id::dryWet, "Dry-Wet", Kind::rotary, Origin::minimum, { 1338, 404, 246, 246 } },
        { "LoCut", id::hiPassFreq, "Lo-Cut", Kind::rotary, Origin::minimum, { 130, 750, 134, 134 } },
        { "LoCutWindow",
          id::hiPassFreq,
          "Lo-Cut",
          Kind::filterWindow,
          Origin::minimum,
          { 274, 818, 126, 56 } },
        { "HiCut", id::loPassFreq, "Hi-Cut", Kind::rotary, Origin::minimum, { 412, 750, 134, 134 } },
        { "HiCutWindow",
          id::loPassFreq,
          "Hi-Cut",
          Kind::filterWindow,
          Origin::minimum,
          { 274, 762, 126, 56 } },
        { "PreWidth", id::preWidth, "Pre-Width", Kind::rotary, Origin::centre, { 604, 750, 134, 134 } },
    };
    return table;
}

const std::vector<PanelLayout::Meter>& PanelLayout::meters()
{
    // The lights sit flush against their faders. InputLights starts at x 140, which is 94 + 46,
    // the Input fader's right edge. OutputLights ends at 1616 + 46 = 1662, where the Output fader
    // begins.
    static const std::vector<Meter> table {
        { "InputLights", { 140, 238, 44, 420 } },
        { "OutputLights", { 1616, 238, 46, 420 } },
    };
    return table;
}

const std::vector<PanelLayout::SnapButton>& PanelLayout::snapButtons()
{
    // The stem and the label differ for the second button, so a strip's file name and its printed
    // text are looked up separately.
    static const std::vector<SnapButton> table {
        { "BPM", "BPM", { 708, 268, 46, 56 } },
        { "SNAP", "Pitch", { 766, 268, 44, 56 } },
    };
    return table;
}

const std::vector<PanelLayout::Section>& PanelLayout::sections()
{
    // Only the two 120-wide columns, INPUT and OUTPUT, centre their titles.
    static const std::vector<Section> table {
        { "INPUT", { 78, 150, 120, 572 }, true },      { "GRAINS", { 214, 150, 792, 274 }, false },
        { "SPREAD", { 1088, 150, 498, 246 }, false },  { "ECHO", { 232, 432, 1058, 252 }, false },
        { "MIX", { 1316, 404, 270, 280 }, false },     { "OUTPUT", { 1602, 150, 120, 572 }, true },
        { "FILTER", { 112, 730, 452, 192 }, false },   { "WIDTH", { 582, 730, 178, 192 }, false },
        { "PRESETS", { 1030, 746, 656, 126 }, false },
    };
    return table;
}

juce::Rectangle<int> PanelLayout::logo()
{
    return { 10, 10, 64, 64 };
}

juce::Rectangle<int> PanelLayout::themeSwitch()
{
    return { 1730, 10, 60, 60 };
}

juce::Rectangle<int> PanelLayout::presetBar()
{
    // Lies inside the PRESETS section: x from 1046 to 1670 within 1030 to 1686, and y from 776 to
    // 860 within 746 to 872.
    return { 1046, 776, 624, 84 };
}

juce::Rectangle<int> PanelLayout::snapCaption()
{
    // Spans x 702 to 816, which covers both snap buttons (708 to 754 and 766 to 810), and ends at
    // y 262, just above their top edge at 268.
    return { 702, 244, 114, 18 };
}

double PanelLayout::valueOfFrame (int frame)
{
    // Worked values: frame 0 gives 1.0, frame 60 gives 0.5, and frame 120 gives 0.0.
    return 1.0 - static_cast<double> (frame) / static_cast<double> (lastShownFrame);
}
} // namespace nimbra::art
