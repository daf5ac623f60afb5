#pragma once

#include <cstdint>

// Where grains read: the circular delay memory of S samples per channel, with the base index
// that maps relative positions onto it (relative position p lives at (base + trunc(p)) mod S).
struct DelayMemoryView
{
    const float* const* channels = nullptr;
    int numChannels = 0;
    int length = 0;
    int base = 0;

    // The memory index of base + offset, for any offset. Offsets within one memory length of
    // the valid range, the only ones a drawn grain reaches, take a single add or subtract.
    int indexOf (std::int64_t offset) const noexcept
    {
        auto index = static_cast<std::int64_t> (base) + offset;
        if (index >= length)
            index -= length;
        else if (index < 0)
            index += length;
        if (index < 0 || index >= length)
            index = ((index % length) + length) % length;
        return static_cast<int> (index);
    }
};
