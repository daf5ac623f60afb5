#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ql::ui
{
// One embedded picture or film strip: encoded image data, where its layer sits in design
// coordinates (also the size of one frame) and how many frames a control may address.
// Frames are stacked top to bottom, the maximum position in frame 0.
struct FilmStrip
{
    const void* imageData = nullptr;
    int imageSize = 0;
    juce::Rectangle<int> bounds;
    int numFrames = 0;
};

// Embedded pictures live for the whole process, so the shared image cache keys them by their
// address and every widget showing the same picture shares one decoded image. Missing or
// undecodable data gives an invalid image, which an image component simply leaves blank.
inline juce::Image loadCachedImage (const void* imageData, int imageSize)
{
    if (imageData == nullptr || imageSize <= 0)
        return {};

    return juce::ImageCache::getFromMemory (imageData, imageSize);
}

// Design rectangles are placed at a scale factor; rounding outwards keeps every picture whole.
inline juce::Rectangle<int> scaleDesignBounds (juce::Rectangle<int> designBounds, float scale)
{
    return (designBounds.toFloat() * scale).getSmallestIntegerContainer();
}
} // namespace ql::ui
