// Every file the plug-in writes today reads to the same tree through the hardened reader as
// through the framework's own reader, and writing that tree again gives the same bytes.

#include "parameters/ParameterIds.h"
#include "plugin/NimbraAudioProcessor.h"
#include "ql/audio/StateBlob.h"
#include "ql/cache/ValueFile.h"
#include "ql/xml/XmlReader.h"
#include "tests/support/ParameterHelpers.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// Uses EXPECT rather than ASSERT because gtest's ASSERT needs a void function; a failed load gives
// an empty block and records a failure.
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock content;
    EXPECT_TRUE (file.loadFileAsData (content));
    return content;
}

// A refused tree prints as "(nothing)", so a null from one reader shows up in the comparison
// instead of being dereferenced.
juce::String textOf (const juce::XmlElement* tree)
{
    return tree == nullptr ? juce::String ("(nothing)") : tree->toString();
}
} // namespace

TEST (XmlRoundTrip, EveryFactoryPresetReadsAndWritesBackByteForByte)
{
    // Searches recursively for every preset; the ASSERT below keeps a wrong or empty directory
    // from making the loop pass vacuously.
    const auto presets =
        juce::File (NIMBRA_PRESET_SOURCE_DIR).findChildFiles (juce::File::findFiles, true, "*.flavor");
    ASSERT_FALSE (presets.isEmpty());
    // One scratch file, overwritten by each preset in turn and deleted after the loop.
    const auto rewritten = nimbra::test::TestEnvironment::home().getChildFile ("rewritten.flavor");

    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.getFileName());
        const auto framework = juce::parseXML (preset);
        const auto ours = ql::xml::XmlReader::parseFile (preset);
        ASSERT_NE (ours, nullptr);
        // Comparing the written text checks element names, attributes and their order in one step.
        EXPECT_EQ (textOf (ours.get()), textOf (framework.get()));

        ASSERT_TRUE (ours->writeTo (rewritten));
        // The preset's bytes must equal what writeTo produces, so the reader must keep everything
        // the writer depends on.
        EXPECT_EQ (contentOf (rewritten), contentOf (preset));
    }
    rewritten.deleteFile();
}

TEST (XmlRoundTrip, ASavedStateReadsAndWritesBackByteForByte)
{
    NimbraAudioProcessor processor;
    nimbra::test::setParameter (processor.getValueTreeState(), ParameterIds::density, 40.0f);
    processor.getAttributes().setProperty (ql::StateIds::colour, "FF75FBC0", nullptr);
    processor.getAttributes().setProperty (ql::StateIds::scale, 0.75, nullptr);
    juce::MemoryBlock blob;
    // The blob holds the state XML inside the framework's binary wrapper, which parseBinary must
    // unwrap the same way getXmlFromBinary does.
    processor.getStateInformation (blob);

    const auto framework =
        juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    const auto ours = ql::xml::XmlReader::parseBinary (blob.getData(), blob.getSize());
    ASSERT_NE (ours, nullptr);
    EXPECT_EQ (textOf (ours.get()), textOf (framework.get()));

    juce::MemoryBlock rewritten;
    ql::StateBlob::write (*ours, rewritten);
    // StateBlob::write must rebuild the wrapper exactly, header and all.
    EXPECT_EQ (rewritten, blob);
}

TEST (XmlRoundTrip, ASettingsFileReadsAndWritesBackByteForByte)
{
    const auto file = nimbra::test::TestEnvironment::home().getChildFile ("roundtrip/Nimbra.data");
    file.getParentDirectory().createDirectory();
    {
        // Scoped so the store no longer exists when the file is read back.
        ql::cache::ValueFile store { file };
        store.set ("Scale", 0.75);
        store.set ("Theme", true);
        store.set ("MultiThreading", false);
        ASSERT_TRUE (store.saveToDisk());
    }
    // The file holds base64 text of the XML. The framework's reader gets the decoded text, while
    // parseEncodedText gets the encoded bytes directly.
    const auto encoded = file.loadFileAsString();

    juce::MemoryBlock decoded;
    ASSERT_TRUE (decoded.fromBase64Encoding (encoded));
    const auto framework = juce::parseXML (decoded.toString());
    const auto ours = ql::xml::XmlReader::parseEncodedText (encoded.toRawUTF8(), encoded.getNumBytesAsUTF8());
    ASSERT_NE (ours, nullptr);
    EXPECT_EQ (textOf (ours.get()), textOf (framework.get()));

    const auto written = ours->toString();
    // Encoding the tree's own text again must reproduce the file exactly.
    EXPECT_EQ (juce::MemoryBlock (written.toRawUTF8(), written.getNumBytesAsUTF8()).toBase64Encoding(),
               encoded);
    file.getParentDirectory().deleteRecursively();
}
