#include "ControlPainter.h"

#include "FaderPainter.h"
#include "FilterWindowPainter.h"
#include "KnobPainter.h"

namespace nimbra::art
{
std::unique_ptr<ControlPainter> ControlPainter::forControl (const PanelLayout::Control& control,
                                                            const ArtPalette& palette, const ArtFonts& fonts)
{
    switch (control.kind)
    {
        case PanelLayout::Kind::rotary:
            return std::make_unique<KnobPainter> (palette, control.origin);
        case PanelLayout::Kind::fader:
            return std::make_unique<FaderPainter> (palette, control.origin);
        case PanelLayout::Kind::filterWindow:
            break;
    }
    return std::make_unique<FilterWindowPainter> (palette, fonts, control.parameterId, control.label);
}
} // namespace nimbra::art
