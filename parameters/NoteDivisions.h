#pragma once

#include <array>
#include <cstddef>

// The tempo-synced delay lengths behind the "DelayBPM" index: the editor shows the text,
// the engine uses the length in quarter-note beats.
namespace NoteDivisions
{
struct Division
{
    const char* text;
    double beats;
};

inline constexpr std::array<Division, 8> table { {
    { "1/16", 0.25 },
    { "1/8", 0.5 },
    { "1/6", 2.0 / 3.0 },
    { "1/4", 1.0 },
    { "1/3", 4.0 / 3.0 },
    { "3/8", 1.5 },
    { "1/2", 2.0 },
    { "1/1", 4.0 },
} };

inline constexpr int maxIndex = static_cast<int> (table.size()) - 1;

// An index read from the parameter takes the nearest division when it is out of range.
constexpr const Division& divisionFor (int index)
{
    return table[static_cast<size_t> (index < 0 ? 0 : (index > maxIndex ? maxIndex : index))];
}

// The length in beats, in single precision as the audio path uses it.
constexpr float beatsFor (int index)
{
    return static_cast<float> (divisionFor (index).beats);
}
} // namespace NoteDivisions
