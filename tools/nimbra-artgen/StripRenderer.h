#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace nimbra::art
{
// Renders a film strip: frames stacked top to bottom, each the size of the control's panel
// rectangle, each starting from the panel picture under that rectangle so the strip's opaque
// frames sit on the panel without a seam.
class StripRenderer
{
public:
    using PaintFrame = std::function<void (juce::Graphics&, juce::Rectangle<float> frameArea, int frame)>;

    static juce::Image render (const juce::Image& panel, juce::Rectangle<int> bounds, int frameCount,
                               const PaintFrame& paintFrame);
};
} // namespace nimbra::art
