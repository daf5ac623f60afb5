#include "ql/style/Fonts.h"

#include <BinaryData.h>

namespace ql::style
{
namespace
{
    struct LoadedFaces
    {
        juce::Typeface::Ptr regular = juce::Typeface::createSystemTypefaceFor (
            BinaryData::MontserratRegular_ttf, static_cast<size_t> (BinaryData::MontserratRegular_ttfSize));
        juce::Typeface::Ptr semiBold = juce::Typeface::createSystemTypefaceFor (
            BinaryData::MontserratSemiBold_ttf, static_cast<size_t> (BinaryData::MontserratSemiBold_ttfSize));
    };

    // Built during static initialisation, i.e. when the plug-in module (or a program) loads,
    // and released when it unloads. No other static initialiser may read it.
    const LoadedFaces faces;
} // namespace

juce::Typeface::Ptr Fonts::regular()
{
    return faces.regular;
}

juce::Typeface::Ptr Fonts::semiBold()
{
    return faces.semiBold;
}
} // namespace ql::style
