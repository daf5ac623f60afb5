/*
 * Checks the factory preset bank: that enough .flavor files sit in enough category folders, that
 * each file is an XML parameter tree whose ids are known and whose values lie within their table
 * ranges, and that each preset, loaded into a fresh processor, plays audibly, peaks under 1.5 and
 * decays once the input stops.
 */
#include "parameters/ParameterTable.h"
#include "plugin/NimbraAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int phraseBlocks = 200;
constexpr int tailBlocks = 750;
constexpr std::uint32_t seed = 77;

juce::Array<juce::File> factoryPresets()
{
    // Searches recursively, so presets in any depth of category folder count, and the folder that
    // holds each file is its category.
    return juce::File (NIMBRA_PRESET_SOURCE_DIR).findChildFiles (juce::File::findFiles, true, "*.flavor");
}

// Noise bursts with pauses, like phrases, then silence so echoes ring out.
float phrase (int index)
{
    constexpr int burstSamples = 12000;
    juce::Random random { index };
    // Each sample seeds its own Random with its index, so the input is the same for every preset.
    // Index 0 to 11999 gives noise in [-0.25, 0.25), index 12000 to 23999 gives silence, and so
    // on.
    return (index / burstSamples) % 2 == 0 ? 0.5f * (random.nextFloat() - 0.5f) : 0.0f;
}
} // namespace

TEST (FactoryPresets, ABankInCategoryFoldersShipsWithTheProduct)
{
    const auto presets = factoryPresets();
    EXPECT_GE (presets.size(), 12);
    juce::StringArray categories;
    for (const auto& preset : presets)
        categories.addIfNotAlreadyThere (preset.getParentDirectory().getFileName());
    EXPECT_GE (categories.size(), 4);
}

TEST (FactoryPresets, EveryPresetIsAParameterTreeWithValuesInRange)
{
    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.getFileName());
        // The file must begin with exactly this declaration, ending in a CRLF line break.
        EXPECT_TRUE (preset.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
        const auto xml = juce::parseXML (preset);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("Parameters"));
        // The bank predates the parameters added later, which a preset load leaves as they are.
        const auto original = std::count_if (ParameterTable::entries.begin(), ParameterTable::entries.end(),
                                             [] (const auto& entry) { return !entry.addedLater; });
        // Parameters added later are not in the files, so the count must equal only the table
        // entries not marked addedLater.
        EXPECT_EQ (xml->getNumChildElements(), static_cast<int> (original));
        for (const auto* param : xml->getChildIterator())
        {
            const auto* entry = ParameterTable::find (param->getStringAttribute ("id").toStdString());
            ASSERT_NE (entry, nullptr) << param->getStringAttribute ("id");
            const auto value = static_cast<float> (param->getDoubleAttribute ("value"));
            EXPECT_GE (value, entry->min) << entry->id;
            EXPECT_LE (value, entry->max) << entry->id;
        }
    }
}

// Each preset must be heard (not silent), stay below the output stage's ceiling and, eight
// seconds after the input stops, have died well below its playing level rather than run away.
TEST (FactoryPresets, EveryPresetSoundsAndRingsOut)
{
    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.getFileName());
        NimbraAudioProcessor processor;
        processor.setNonRealtime (true);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.seedGenerators (seed);
        ASSERT_TRUE (processor.getPresetLibrary().load (preset));

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Integer division gives 93 blocks, about 0.99 s at 48 kHz.
        constexpr int blocksPerSecond = static_cast<int> (sampleRate) / blockSize;
        double phraseLevel = 0.0;
        double lastTailSecond = 0.0;
        float peak = 0.0f;
        // That is 950 blocks: 200 of phrase, 102400 samples or about 2.1 s, then 750 of silence,
        // exactly 8 s.
        for (int block = 0; block < phraseBlocks + tailBlocks; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, block < phraseBlocks ? phrase (block * blockSize + i) : 0.0f);
            processor.processBlock (buffer, midi);

            // The peak is taken over both channels, but the levels below are taken from channel 0
            // alone.
            peak = std::max (peak, buffer.getMagnitude (0, blockSize));
            const auto level = static_cast<double> (buffer.getRMSLevel (0, 0, blockSize));
            if (block < phraseBlocks)
                phraseLevel += level / phraseBlocks;
            else if (block >= phraseBlocks + tailBlocks - blocksPerSecond)
                lastTailSecond += level / blocksPerSecond;
        }

        EXPECT_GT (phraseLevel, 0.01);
        EXPECT_LE (peak, 1.5f);
        EXPECT_LT (lastTailSecond, 0.5 * phraseLevel);
    }
}
