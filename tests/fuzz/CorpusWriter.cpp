// Writes the fuzz targets' seed corpus and regression inputs, so that nothing of either is
// committed: seeds from the factory presets, saved states written by the plug-in's own state
// writer around them, and settings files; regressions from their descriptions.
//
//     nimbra-fuzz-inputs OUTPUT_FOLDER FACTORY_PRESET_FOLDER

#include "ql/audio/StateBlob.h"
#include "ql/xml/XmlReader.h"
#include "tests/support/HostileXml.h"

#include <iostream>

namespace
{
using nimbra::test::HostileXml;

// Replaces the folder's contents with one file per input, named by the prefix, a dash and the
// index padded to three digits (index 7 becomes seed-007), so the names sort in input order.
void writeAll (const juce::File& folder, const juce::String& prefix, const std::vector<std::string>& inputs)
{
    // The folder is deleted first, so no file from an earlier run with more inputs stays behind.
    folder.deleteRecursively();
    folder.createDirectory();
    int index = 0;
    for (const auto& input : inputs)
        folder.getChildFile (prefix + "-" + juce::String (index++).paddedLeft ('0', 3))
            .replaceWithData (input.data(), input.size());
}

// Keeps only each case's bytes, in the order the cases come.
std::vector<std::string> bytesOf (const std::vector<HostileXml::Case>& cases)
{
    std::vector<std::string> bytes;
    for (const auto& c : cases)
        bytes.push_back (c.bytes);
    return bytes;
}

// A state as the plug-in saves it: the preset's parameters, "Properties", "Serialized" (with the
// editor's second set, another preset's parameters, when one is given) and "Attributes" set by an
// editor.
std::string stateBlobAround (const juce::XmlElement& parameters, const juce::XmlElement* secondSet = nullptr)
{
    juce::XmlElement state ("State");
    state.addChildElement (new juce::XmlElement (parameters));
    state.createNewChildElement ("Properties")->setAttribute ("dirty", 0);
    auto* serialized = state.createNewChildElement ("Serialized");
    if (secondSet != nullptr)
    {
        auto* compare = serialized->createNewChildElement ("ABCompare");
        compare->setAttribute ("current", "B");
        compare->addChildElement (new juce::XmlElement (*secondSet));
    }
    serialized->createNewChildElement ("AudioProcessor");
    auto* attributes = state.createNewChildElement ("Attributes");
    attributes->setAttribute ("colour", "FF0794F2");
    attributes->setAttribute ("scale", 0.75);

    juce::MemoryBlock blob;
    ql::StateBlob::write (state, blob);
    // The string is built from a pointer and a size, so zero bytes inside the blob are kept.
    return { static_cast<const char*> (blob.getData()), blob.getSize() };
}

// A host's saved state: the plug-in's blob, encoded, inside the host's own wrapped XML.
std::string hostStateAround (const std::string& pluginBlob)
{
    // The blob goes in as base-64 text of an element, and the whole document is written on one
    // line before binaryWrapper wraps it.
    juce::XmlElement host ("VST3PluginState");
    host.createNewChildElement ("IComponent")
        ->addTextElement (juce::MemoryBlock (pluginBlob.data(), pluginBlob.size()).toBase64Encoding());
    const auto text = host.toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    return HostileXml::binaryWrapper (text);
}

std::string settingsText (double scale, bool theme, bool multiThreading, bool mixLock)
{
    juce::XmlElement settings ("Settings");
    settings.setAttribute ("Scale", scale);
    settings.setAttribute ("Theme", theme ? 1 : 0);
    settings.setAttribute ("MultiThreading", multiThreading ? 1 : 0);
    settings.setAttribute ("MixLock", mixLock ? 1 : 0);
    // The XML text is passed through encodedText before it is stored as a seed.
    return HostileXml::encodedText (settings.toString().toStdString());
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: nimbra-fuzz-inputs OUTPUT_FOLDER FACTORY_PRESET_FOLDER" << std::endl;
        // A wrong argument count exits with 2; an empty preset folder exits with 1.
        return 2;
    }
    // Relative arguments are resolved against the current working directory; absolute ones are
    // kept.
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File presetFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    std::vector<std::string> presets, states, settings;
    std::unique_ptr<juce::XmlElement> previous;
    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, true, "*.flavor"))
    {
        juce::MemoryBlock content;
        // Unreadable files are skipped without a message.
        if (!file.loadFileAsData (content))
            continue;
        // The raw bytes become a preset seed even when they do not parse.
        presets.emplace_back (static_cast<const char*> (content.getData()), content.getSize());
        if (auto parameters = ql::xml::XmlReader::parseFile (file))
        {
            states.push_back (stateBlobAround (*parameters));
            states.push_back (hostStateAround (states.back()));
            // Each parsed preset after the first adds a third state carrying the preceding one as
            // the second set: presets A, B and C give the states A, A-host, B, B-host, B-with-A,
            // C, C-host, C-with-B, eight in all.
            if (previous != nullptr)
                states.push_back (stateBlobAround (*parameters, previous.get()));
            previous = std::move (parameters);
        }
    }
    // This is checked before any writeAll call, so a folder with no presets leaves the output
    // untouched.
    if (presets.empty())
    {
        std::cerr << "nimbra-fuzz-inputs: no presets in " << presetFolder.getFullPathName() << std::endl;
        return 1;
    }
    // Three settings files with different scales and switch combinations.
    settings = { settingsText (0.5, false, true, false), settingsText (0.75, true, false, true),
                 settingsText (1.0, true, true, false) };

    writeAll (output.getChildFile ("corpus/preset"), "seed", presets);
    writeAll (output.getChildFile ("corpus/state"), "seed", states);
    writeAll (output.getChildFile ("corpus/settings"), "seed", settings);
    writeAll (output.getChildFile ("regressions/preset"), "regression",
              bytesOf (HostileXml::documents ("Parameters")));
    auto hostileStates = bytesOf (HostileXml::stateBlobs());
    // Host-state regressions follow the state-blob ones in the same folder, so their numbers
    // continue where those stop.
    for (auto& hostState : bytesOf (HostileXml::hostStates()))
        hostileStates.push_back (std::move (hostState));
    writeAll (output.getChildFile ("regressions/state"), "regression", hostileStates);
    writeAll (output.getChildFile ("regressions/settings"), "regression",
              bytesOf (HostileXml::settingsTexts()));
    return 0;
}
