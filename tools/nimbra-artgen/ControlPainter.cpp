/*
 * Chooses the painter for one strip picture: a filter window always gets FilterWindowPainter, a
 * linear knob gets a fader, and anything else gets a rotary knob.
 */
#include "ControlPainter.h"

#include "FaderPainter.h"
#include "FilterWindowPainter.h"
#include "KnobPainter.h"

namespace nimbra::art
{
std::unique_ptr<ControlPainter> ControlPainter::forPicture (const EditorLayout::StripPicture& picture,
                                                            const ArtPalette& palette, const ArtFonts& fonts)
{
    // Dereferenced for every picture, windows included, so knob must always be set.
    const auto& knob = *picture.knob;
    if (picture.isWindow)
        return std::make_unique<FilterWindowPainter> (palette, fonts, knob.parameterId, knob.label);
    if (knob.style == EditorLayout::Style::linear)
        return std::make_unique<FaderPainter> (palette, knob.centred);
    return std::make_unique<KnobPainter> (palette, knob.centred);
}
} // namespace nimbra::art
