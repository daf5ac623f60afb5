#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
#include <optional>

// A finite decimal number and nothing else ("12", "-0.5", "1e-3"): no trailing words, no
// "nan" or "inf", no silent zero for unreadable text as String::getDoubleValue would give.
inline std::optional<double> strictNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    double value = 0.0;
    const auto* end = utf8.data() + utf8.size();
    const auto [last, error] = std::from_chars (utf8.data(), end, value);
    if (utf8.empty() || error != std::errc() || last != end || !std::isfinite (value))
        return std::nullopt;
    return value;
}
