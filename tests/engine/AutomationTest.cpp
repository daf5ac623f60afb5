// What the block chain does with values that change from one block to the next, as automation
// hands them over: they move sample by sample, never in a step at the block boundary.

#include "engine/BlockChain.h"
#include "tests/support/BlockLayouts.h"
#include "tests/support/BufferHelpers.h"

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

// The filters' cutoffs glide in steps of a fixed length on the stage's own clock, whatever the
// host's blocks: two glides, the second one handed over mid-render, come out bit for bit the same
// at every block size, so no block size makes a coefficient jump larger than the smallest does.
TEST (Automation, CutoffGlidesHaveOneShapeAtEveryBlockSize)
{
    constexpr int total = 16384;
    constexpr int secondGlideAt = 4096;
    const auto render = [] (const nimbra::test::BlockLayout& layout)
    {
        const juce::ScopedNoDenormals noDenormals;
        WetOutputStage stage;
        stage.prepare ({ sampleRate, 8192, 2 }, static_cast<int> (sampleRate));
        juce::AudioBuffer<float> output (2, total);
        juce::Random random { 5 };
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < total; ++i)
                output.setSample (c, i, 0.3f * (random.nextFloat() - 0.5f));

        int start = 0;
        for (const auto length : layout.lengths (total, { secondGlideAt }))
        {
            if (start < secondGlideAt)
                stage.setTargets (300.0f, 2000.0f);
            else
                stage.setTargets (12000.0f, 40.0f);
            juce::dsp::AudioBlock<float> block (output);
            stage.process (block.getSubBlock (static_cast<size_t> (start), static_cast<size_t> (length)));
            start += length;
        }
        EXPECT_EQ (stage.getLowPassCutoff(), 12000.0f) << layout.name;
        return output;
    };

    const auto expected = render ({ "32", { WetOutputStage::glideStepSamples } });
    for (const auto& layout : nimbra::test::hostBlockLayouts())
        EXPECT_TRUE (nimbra::test::identicalSamples (render (layout), expected)) << layout.name;
}

// "Feedback 2" is written back along the same ramp as the mix, so automating it leaves no step
// in the recording that later grains read; the engine's pieces of one block continue one ramp.
TEST (Automation, FeedbackTwoIsWrittenBackAlongTheBlocksRamp)
{
    constexpr int numSamples = 100;
    constexpr int half = numSamples / 2;
    const BlockRamp ramp { 0.2f, 0.6f, 0, numSamples };
    juce::AudioBuffer<float> zeros (1, numSamples);
    juce::AudioBuffer<float> ones (1, numSamples);
    zeros.clear();
    for (int i = 0; i < numSamples; ++i)
        ones.setSample (0, i, 1.0f);

    // The newest numSamples positions after writing ones back in the given pieces of the ramp.
    const auto writeBack = [&] (const std::vector<std::pair<int, int>>& pieces, const BlockRamp& amount)
    {
        DelayMemory memory;
        memory.prepare (1, static_cast<int> (sampleRate));
        for (const auto& [offset, length] : pieces)
        {
            memory.advance (length);
            const auto start = static_cast<size_t> (offset);
            const auto count = static_cast<size_t> (length);
            memory.record (juce::dsp::AudioBlock<float> (zeros).getSubBlock (start, count));
            memory.addFeedback (juce::dsp::AudioBlock<float> (ones).getSubBlock (start, count),
                                amount.shiftedBy (offset));
        }
        std::vector<float> newest;
        const auto view = memory.view();
        for (int i = 0; i < numSamples; ++i)
            newest.push_back (view.channels[0][view.indexOf (memory.getRecordLength() - numSamples + i)]);
        return newest;
    };

    const auto whole = writeBack ({ { 0, numSamples } }, ramp);
    for (int i = 0; i < numSamples; ++i)
        ASSERT_EQ (whole[static_cast<size_t> (i)], ramp.at (i)) << i;
    EXPECT_EQ (whole.back(), 0.6f);
    EXPECT_EQ (writeBack ({ { 0, half }, { half, numSamples - half } }, ramp), whole);

    // Unchanged, the value is written back as the constant it is.
    for (const auto value : writeBack ({ { 0, numSamples } }, { 0.6f, 0.6f, 0, numSamples }))
        ASSERT_EQ (value, 0.6f);
}
