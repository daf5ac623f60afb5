#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace ql::xml
{
// Reads a file that came from outside without trusting it to be a small regular file: a
// folder, a pipe (whose opening would wait for a writer), a device (which may never end) or
// a file larger than the bound yields nothing, and so does a file that grows past the bound
// while it is read. Symbolic links are followed; what they point at must pass the same test.
class BoundedFile
{
public:
    static std::optional<juce::MemoryBlock> read (const juce::File& file, std::size_t maxBytes);
};
} // namespace ql::xml
