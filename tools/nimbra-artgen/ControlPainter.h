#pragma once

#include "ArtFonts.h"
#include "ArtPalette.h"
#include "editor/EditorLayout.h"

#include <memory>

namespace nimbra::art
{
// Draws one kind of control in two layers: the socket that never moves, painted onto the panel,
// and the moving part for a normalised value, painted over the panel in each film-strip frame.
class ControlPainter
{
public:
    virtual ~ControlPainter() = default;

    virtual void paintSocket (juce::Graphics& g, juce::Rectangle<float> area) const = 0;
    virtual void paintValue (juce::Graphics& g, juce::Rectangle<float> area, double value) const = 0;

    static std::unique_ptr<ControlPainter> forPicture (const EditorLayout::StripPicture& picture,
                                                       const ArtPalette& palette, const ArtFonts& fonts);
};
} // namespace nimbra::art
