/*
 * Builds a film strip as one tall RGB image, with every frame painted into its own slice. Each
 * slice is first covered by the panel pixels under bounds. The callback then draws with a
 * zero-origin area and the frame index.
 */
#include "StripRenderer.h"

namespace nimbra::art
{
juce::Image StripRenderer::render (const juce::Image& panel, juce::Rectangle<int> bounds, int frameCount,
                                   const PaintFrame& paintFrame)
{
    const auto frameArea = bounds.withZeroOrigin();
    const auto backdrop = panel.getClippedImage (bounds);
    juce::Image strip (juce::Image::RGB, bounds.getWidth(), bounds.getHeight() * frameCount, true,
                       juce::SoftwareImageType());
    juce::Graphics g (strip);
    for (int frame = 0; frame < frameCount; ++frame)
    {
        // The saved state restores the origin and clip after each frame, so offsets never add up,
        // and the clip keeps a callback from drawing into its neighbours. For example, with
        // 182-pixel frames, frame 3 starts at y 546.
        const juce::Graphics::ScopedSaveState state (g);
        g.setOrigin ({ 0, frame * bounds.getHeight() });
        g.reduceClipRegion (frameArea);
        g.drawImageAt (backdrop, 0, 0);
        paintFrame (g, frameArea.toFloat(), frame);
    }
    return strip;
}
} // namespace nimbra::art
