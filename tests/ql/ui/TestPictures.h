#pragma once

#include "ql/ui/FilmStrip.h"

namespace ql::ui::test
{
// Pictures made in memory, so the widget tests need none of the product's art. Every frame
// is one solid colour: red is the frame's index and green a tag naming the strip, so the
// picture a layer shows tells which strip and which frame it is. Like the product's art, a
// strip holds one spare frame after the last addressable one. The data lives until the
// process ends, as embedded art does, because the image cache keys pictures by address.
FilmStrip makeFilmStrip (juce::Rectangle<int> bounds, int numFrames, juce::uint8 tag);

// A single picture of the given tag, sized as its design bounds.
FilmStrip makePicture (juce::Rectangle<int> bounds, juce::uint8 tag);

// A strip whose data is no image at all.
FilmStrip makeUndecodableStrip (juce::Rectangle<int> bounds, int numFrames);

// The frame index and the strip tag a shown picture carries; -1 for an empty picture.
int frameShown (const juce::Image& image);
int tagShown (const juce::Image& image);
} // namespace ql::ui::test
