#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>

namespace nimbra::art
{
// A failure that ends the art tools with a message: unreadable input or an unwritable file.
class ArtError : public std::runtime_error
{
public:
    explicit ArtError (const juce::String& message)
        : std::runtime_error (message.toStdString())
    {
    }
};
} // namespace nimbra::art
