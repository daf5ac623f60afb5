#pragma once

// What the renderer accepts, in one place so that the checks, the usage text and the README
// agree.
namespace RenderLimits
{
// The rates audio interfaces and DAW projects really use; a header outside them is damaged.
inline constexpr double minSampleRate = 8000.0;
inline constexpr double maxSampleRate = 768000.0;
// The plug-in's buses are mono or stereo.
inline constexpr int maxChannels = 2;
// Hosts call with 1 to 8192 samples; the sound is the same at every one of them.
inline constexpr int maxBlockSize = 8192;
inline constexpr int defaultBlockSize = 512;
inline constexpr double maxTailSeconds = 600.0;
inline constexpr double defaultTailSeconds = 2.0;
inline constexpr double minBpm = 1.0;
inline constexpr double maxBpm = 999.0;
inline constexpr double defaultBpm = 120.0;
} // namespace RenderLimits
