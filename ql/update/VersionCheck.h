#pragma once

#include <juce_core/juce_core.h>

namespace ql
{
// True when the service's reply names a version newer than the current one. The reply must
// consist of digits and dots only; versions compare piece by piece, where a piece is the
// number its digits form (an empty piece is 0), and a longer reply decides on the first
// piece past the common part.
bool isNewerVersion (const juce::String& reply, const juce::String& currentVersion);
} // namespace ql
