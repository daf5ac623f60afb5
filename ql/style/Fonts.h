#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ql::style
{
// The embedded Montserrat faces as process-wide typefaces, made once per module on first use;
// they live beside the look-and-feel, which letters every menu and tooltip with them.
class Fonts
{
public:
    static juce::Typeface::Ptr regular();
    static juce::Typeface::Ptr semiBold();
};
} // namespace ql::style
