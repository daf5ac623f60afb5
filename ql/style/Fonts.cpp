#include "ql/style/Fonts.h"

#include <QlFonts.h>

namespace ql::style
{
namespace
{
    struct LoadedFaces
    {
        juce::Typeface::Ptr regular = juce::Typeface::createSystemTypefaceFor (
            QlFonts::MontserratRegular_ttf, static_cast<size_t> (QlFonts::MontserratRegular_ttfSize));
        juce::Typeface::Ptr semiBold = juce::Typeface::createSystemTypefaceFor (
            QlFonts::MontserratSemiBold_ttf, static_cast<size_t> (QlFonts::MontserratSemiBold_ttfSize));
    };

    // Made on first use rather than during the module's static initialisation, when the
    // framework's own statics may not exist yet; kept until the module unloads.
    const LoadedFaces& faces()
    {
        static const LoadedFaces loaded;
        return loaded;
    }
} // namespace

juce::Typeface::Ptr Fonts::regular()
{
    return faces().regular;
}

juce::Typeface::Ptr Fonts::semiBold()
{
    return faces().semiBold;
}
} // namespace ql::style
