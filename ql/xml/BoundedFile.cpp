#include "ql/xml/BoundedFile.h"

#include <filesystem>

namespace ql::xml
{
std::optional<juce::MemoryBlock> BoundedFile::read (const juce::File& file, std::size_t maxBytes)
{
    // The framework has no test for a regular file (its existsAsFile is true for pipes and
    // devices), so the standard library answers, reading the path as UTF-8 on every platform.
    const std::filesystem::path path { reinterpret_cast<const char8_t*> (
        file.getFullPathName().toRawUTF8()) };
    std::error_code error;
    if (!std::filesystem::is_regular_file (path, error) || error)
        return std::nullopt;
    const auto size = std::filesystem::file_size (path, error);
    if (error || size > maxBytes)
        return std::nullopt;

    juce::FileInputStream in (file);
    if (!in.openedOk())
        return std::nullopt;

    // One byte more than allowed tells a file that grew while it was read from one that fits.
    juce::MemoryBlock content;
    const auto bytesRead = in.readIntoMemoryBlock (content, static_cast<ssize_t> (maxBytes) + 1);
    if (bytesRead > maxBytes || in.getStatus().failed())
        return std::nullopt;
    return content;
}
} // namespace ql::xml
