#include "engine/GrainRenderer.h"
#include "engine/FadeTable.h"
#include "tests/engine/ReferenceGrainRenderer.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int sampleRate = 48000;
constexpr int memoryLength = 10 * sampleRate + 2048;
constexpr double fadeLength = FadeTable::fadeSeconds * sampleRate;
// A rate whose fade is not a whole number of samples (1102.5): the kernel's table must end
// where the window's formula reaches 1.
constexpr double fractionalFadeRate = 22050.0;

// One grain followed stretch by stretch, the way the engine plays it: its coordinates and its
// memory base stay as they were at its first sample, and only its sample count moves on.
struct GrainCase
{
    const char* name;
    double rate;
    double startPosition;
    int playedBefore; // output samples the grain has already played (0: it starts now)
    int length;
    int memoryBase;
};

const GrainCase grainCases[] = {
    { "unity", 1.0, 300000.0, 0, 20000, 1000 },
    { "fifth up", 1.5, 300000.0, 0, 20000, 1000 },
    { "octave down", 0.5, 300000.0, 0, 20000, 1000 },
    { "octave up", 2.0, 200000.0, 0, 20000, 1000 },
    { "reversed", -1.0, 300000.0, 0, 20000, 1000 },
    { "reversed, odd rate", -1.37, 300000.0, 0, 20000, 1000 },
    { "just above unity", 1.0 + 1.0e-9, 300000.0, 0, 12000, 1000 },
    { "a random pitch", 1.0174796955133546, 400000.0, 0, 12000, 1000 },
    { "crosses a power of two upwards", 1.37, 262144.0 - 3000.0, 0, 9000, 1000 },
    { "crosses a power of two downwards", -0.77, 131072.0 + 2000.0, 0, 9000, 1000 },
    { "wraps the memory end", 1.23, 300000.0, 0, 20000, memoryLength - 303000 },
    { "reads several turns of the memory on", 1.0, 1.3e6, 0, 20000, 5000 },
    { "unity, wraps the memory end", 1.0, 300000.0, 0, 20000, memoryLength - 310000 },
    { "unity from between two samples", 1.0, 300000.375, 0, 12000, 1000 },
    { "ends at position 0", -1.37, 9000.0, 0, 6500, 1000 },
    { "fades overlap in a short grain", 0.9, 300000.0, 0, 3000, 1000 },
    { "shortened to one fade by the clear action", 1.2, 300000.0, 30000,
      30000 + static_cast<int> (fadeLength), 1000 },
    { "shorter than a block", -2.3, 300000.0, 0, 300, 1000 },
    { "a single sample", 1.1, 300000.0, 0, 1, 1000 },
    { "far beyond 32-bit positions", 1.3, 3.0e9, 0, 3000, 1000 },
};

struct Layout
{
    int numChannels;
    int blockSize;
};

const Layout layouts[] = { { 2, 512 }, { 1, 512 }, { 2, 333 }, { 3, 128 } };
// Where in the first block the grain starts, as a voice's next grain starts mid-block.
constexpr int startsInto = 77;

class GrainRendererTest : public testing::Test
{
protected:
    GrainRendererTest()
    {
        juce::Random random { 42 };
        for (auto& channel : memory)
        {
            channel.resize (static_cast<size_t> (memoryLength));
            for (auto& sample : channel)
                sample = random.nextFloat() * 2.0f - 1.0f;
        }
        for (const auto& channel : memory)
            memoryChannels.push_back (channel.data());
        fades[0].prepare (sampleRate);
        fades[1].prepare (fractionalFadeRate);
    }

    // Renders the grain to its end over blocks of the layout into a buffer that already holds
    // other grains' sum, so every addition rounds as it does in a mix; the grain starts
    // startOffset samples into the first block. split > 0 renders each block in two ranges,
    // [0, split) and [split, block), as two threads would.
    std::vector<float> render (GrainRenderer::Kernel kernel, const GrainCase& grainCase, const Layout& layout,
                               const FadeTable& fade, int split = 0) const
    {
        const auto startOffset = std::min (startsInto, layout.blockSize - 1);
        const auto toPlay = grainCase.length - grainCase.playedBefore;
        const auto numBlocks = (startOffset + toPlay + layout.blockSize - 1) / layout.blockSize;
        const auto length = numBlocks * layout.blockSize;
        std::vector<float> output (static_cast<size_t> (layout.numChannels * length));
        juce::Random random { 7 };
        for (auto& sample : output)
            sample = random.nextFloat() - 0.5f;

        const DelayMemoryView view { memoryChannels.data(), layout.numChannels, memoryLength, 0 };
        std::vector<float*> channels (static_cast<size_t> (layout.numChannels));
        auto played = grainCase.playedBefore;
        for (int b = 0; b < numBlocks; ++b)
        {
            for (int c = 0; c < layout.numChannels; ++c)
                channels[static_cast<size_t> (c)] = output.data() + c * length + b * layout.blockSize;

            GrainBlock grain;
            grain.startPosition = grainCase.startPosition;
            grain.rate = grainCase.rate;
            grain.memoryBase = grainCase.memoryBase;
            grain.firstSample = played;
            grain.length = grainCase.length;
            grain.fadeLength = fade.getFadeLength();
            grain.fadeWindow = fade.data();
            grain.outputOffset = b == 0 ? startOffset : 0;
            grain.numSamples = std::min (layout.blockSize - grain.outputOffset, grainCase.length - played);
            grain.gains = layout.numChannels == 2 ? std::array<float, 2> { 0.3f, 0.45f }
                                                  : std::array<float, 2> { 0.2f, 0.2f };
            grain.plan();

            const GrainRenderer::Output out { channels.data(), layout.numChannels };
            if (split > 0)
            {
                kernel (grain, view, out, 0, split);
                kernel (grain, view, out, split, layout.blockSize);
            }
            else
            {
                kernel (grain, view, out, 0, layout.blockSize);
            }
            played += grain.numSamples;
        }
        return output;
    }

    static std::vector<GrainRenderer::CodePath> supportedPaths()
    {
        std::vector<GrainRenderer::CodePath> paths { GrainRenderer::CodePath::baseline };
        if (GrainRenderer::isSupported (GrainRenderer::CodePath::avx512))
            paths.push_back (GrainRenderer::CodePath::avx512);
        return paths;
    }

    static bool identical (const std::vector<float>& a, const std::vector<float>& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    }

    std::vector<std::vector<float>> memory { 3 };
    FadeTable fades[2];
    std::vector<const float*> memoryChannels;
};
} // namespace

TEST_F (GrainRendererTest, EveryCodePathMatchesThePlainLoopBitForBit)
{
    for (const auto& fade : fades)
        for (const auto path : supportedPaths())
            for (const auto& layout : layouts)
                for (const auto& grainCase : grainCases)
                {
                    const auto expected = render (&ReferenceGrainRenderer::render, grainCase, layout, fade);
                    const auto kernel = GrainRenderer::kernelFor (path);
                    const auto label = std::string (grainCase.name) + ", path " +
                                       std::to_string (static_cast<int> (path)) + ", " +
                                       std::to_string (layout.numChannels) + " channels, blocks of " +
                                       std::to_string (layout.blockSize) + ", fade of " +
                                       std::to_string (fade.getFadeLength());
                    EXPECT_TRUE (identical (render (kernel, grainCase, layout, fade), expected)) << label;
                    // Ranges that start mid-block continue exactly where the first one ended.
                    EXPECT_TRUE (identical (render (kernel, grainCase, layout, fade, 80), expected))
                        << label << ", split";
                }
}

TEST_F (GrainRendererTest, TheRenderedGrainIsAudible)
{
    // Guards the comparison above against a fixture that renders nothing at all.
    const Layout stereo { 2, 512 };
    const auto before = render (
        [] (const GrainBlock&, const DelayMemoryView&, const GrainRenderer::Output&, int, int) noexcept {},
        grainCases[0], stereo, fades[0]);
    const auto after = render (GrainRenderer::kernelFor (GrainRenderer::fastestSupported()), grainCases[0],
                               stereo, fades[0]);
    ASSERT_EQ (before.size(), after.size());
    double difference = 0.0;
    for (size_t i = 0; i < before.size(); ++i)
        difference = std::max (difference, static_cast<double> (std::abs (after[i] - before[i])));
    EXPECT_GT (difference, 0.05);
}
