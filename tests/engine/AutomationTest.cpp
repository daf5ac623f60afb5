// What the block chain does with values that change from one block to the next, as automation
// hands them over: they move sample by sample, never in a step at the block boundary.

#include "engine/BlockChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr float level = 0.5f;
constexpr int settlingBlocks = 2;

// A block chain fed a steady left-only signal, block by block, with settings the caller changes.
class ChainFeed
{
public:
    ChainFeed()
    {
        chain.prepare ({ sampleRate, blockSize, 2 }, {});
        settings.delay = DelayTime::free (0.2f, sampleRate);
        settings.outputGain = 0.0f; // the grains silenced: the output is the dry path alone
    }

    // The output of one block.
    juce::AudioBuffer<float> process()
    {
        const juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> block (2, blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            block.setSample (0, i, level);
            block.setSample (1, i, 0.0f);
        }
        juce::dsp::AudioBlock<float> audio (block);
        chain.process (audio, settings);
        return block;
    }

    // The right channel of the last block as the engine recorded it.
    std::vector<float> lastRecordedRight() const
    {
        const auto& memory = chain.getEngine().getMemory();
        const auto& buffer = memory.getBuffer();
        std::vector<float> recorded;
        for (int i = 0; i < blockSize; ++i)
        {
            const auto index = (memory.getBasePosition() + memory.getRecordLength() - blockSize + i) %
                               buffer.getNumSamples();
            recorded.push_back (buffer.getSample (1, index));
        }
        return recorded;
    }

    BlockChain chain;
    EngineSettings settings;
};

struct Automated
{
    const char* name;
    std::function<void (EngineSettings&, float)> set;
    // What one block shows of the value, sample by sample: v stands for the value itself.
    std::function<std::vector<float> (ChainFeed&)> seen;
    std::function<float (float)> expectedFor;
    float from;
    float to;
};
} // namespace

// "Dry-Wet" (its dry gain here) and "Pre-Width" move from the previous block's value to the new one
// along a straight line across the block that brings the change, and are constants before and
// after it; the largest step from one sample to the next is the line's own.
TEST (Automation, MixAndPreWidthMoveAcrossTheBlockInsteadOfStepping)
{
    const Automated rows[] = {
        { "Dry-Wet", [] (EngineSettings& s, float v) { s.mix = v; },
          [] (ChainFeed& feed)
          {
              const auto block = feed.process();
              std::vector<float> gains;
              for (int i = 0; i < blockSize; ++i)
                  gains.push_back (block.getSample (0, i) / level);
              return gains;
          },
          [] (float mix) { return std::sqrt (1.0f - mix); }, 0.2f, 0.8f },
        // A left-only signal comes out of the pre-width with level (1 - width) on the right.
        { "Pre-Width", [] (EngineSettings& s, float v) { s.preWidth = v; },
          [] (ChainFeed& feed)
          {
              feed.process();
              auto right = feed.lastRecordedRight();
              for (auto& sample : right)
                  sample = 1.0f - sample / level;
              return right;
          },
          [] (float width) { return width; }, 0.3f, 1.7f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ChainFeed feed;
        row.set (feed.settings, row.from);
        const auto before = row.expectedFor (row.from);
        const auto after = row.expectedFor (row.to);
        constexpr float tolerance = 1.0e-6f;

        // The input gain comes up from silence over the first 10 ms.
        for (int block = 0; block < settlingBlocks; ++block)
            feed.process();
        for (int block = 0; block < 3; ++block)
            for (const auto value : row.seen (feed))
                ASSERT_NEAR (value, before, tolerance);

        row.set (feed.settings, row.to);
        const auto moving = row.seen (feed);
        constexpr auto length = static_cast<float> (blockSize);
        const auto lineStep = std::abs (after - before) / length;
        auto previous = before;
        for (int i = 0; i < blockSize; ++i)
        {
            EXPECT_NEAR (moving[static_cast<size_t> (i)],
                         before + (after - before) * static_cast<float> (i + 1) / length, tolerance)
                << "sample " << i;
            EXPECT_LE (std::abs (moving[static_cast<size_t> (i)] - previous), lineStep + tolerance) << i;
            previous = moving[static_cast<size_t> (i)];
        }

        for (const auto value : row.seen (feed))
            ASSERT_NEAR (value, after, tolerance);
    }
}
