#pragma once

#include <juce_core/juce_core.h>

namespace nimbra::art
{
// The preset bar's vector icons as SVG text: white shapes that the bar tints as it draws them.
class SvgIcons
{
public:
    enum class Direction
    {
        left,
        right
    };

    // A rounded triangle in a 256 x 512 view box.
    static juce::String arrow (Direction direction);
    // A die showing three: a rounded square with three holes on its diagonal, 1024 x 1024.
    static juce::String die();
};
} // namespace nimbra::art
