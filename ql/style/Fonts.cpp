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

// Made on first use rather than during the module's static initialisation, when the
// framework's own statics may not exist yet; kept until the module unloads.
const LoadedFaces& faces()
{
    static const LoadedFaces loaded;
    return loaded;
}
} // namespace

juce::Typeface::Ptr Fonts::regular() { return faces().regular; }

juce::Typeface::Ptr Fonts::semiBold() { return faces().semiBold; }
} // namespace ql::style
