#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <limits>
#include <optional>

// Reproducible grains for offline renders. An offline renderer that wants the same output
// from the same command sets this environment variable to a whole number before it creates
// the plug-in; the processor reads it once, when it is created, and seeds the grains' random
// sequences from it on every prepare. Hosts never set it, it is read nowhere else, and it
// never enters a saved state, so a project sounds as varied as ever in a DAW.
namespace nimbra
{
inline constexpr const char* grainSeedVariable = "NIMBRA_GRAIN_SEED";

// Plain decimal digits that fit 32 bits, nothing else: a stray or malformed value in the
// environment leaves the grains random rather than seeding them from a guess.
inline std::optional<std::uint32_t> parseGrainSeed (const juce::String& text)
{
    constexpr int maxDigits = std::numeric_limits<std::uint32_t>::digits10 + 1;
    if (text.isEmpty() || text.length() > maxDigits || !text.containsOnly ("0123456789"))
        return std::nullopt;
    const auto value = text.getLargeIntValue();
    if (value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t> (value);
}

inline std::optional<std::uint32_t> grainSeedFromEnvironment()
{
    return parseGrainSeed (juce::SystemStats::getEnvironmentVariable (grainSeedVariable, {}));
}
} // namespace nimbra
