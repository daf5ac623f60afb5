#pragma once

#include <string>
#include <vector>

namespace nimbra::test
{
// Documents that crashed, froze or overran the framework's own XML reader (or what the
// framework does with its tree afterwards), rebuilt from their description. Each reader of
// untrusted bytes must refuse them quickly, or accept them harmlessly; the fuzz replay runs
// them too. The root element carries the tag the reader under test expects, so that a reader
// that stopped at the root tag would not pass by accident.
class HostileXml
{
public:
    struct Case
    {
        std::string description;
        std::string bytes;
    };

    static std::vector<Case> documents (const std::string& rootTag);

    // The same documents inside the containers the readers take them in, plus the container's
    // own bad cases.
    static std::vector<Case> stateBlobs();
    static std::vector<Case> settingsTexts();
    // A host's saved state (JUCE's VST3 host's XML, the plug-in's blob encoded in a child): its
    // own hostile documents, each hostile blob inside it, contents that are not an encoding, and
    // states whose names differ from the expected ones only in case, bare and wrapped.
    static std::vector<Case> hostStates();

    // The framework's binary wrapper around a text, with the byte count it declares.
    static std::string binaryWrapper (const std::string& text, long long declaredBytes);
    static std::string binaryWrapper (const std::string& text);
    // The framework's memory-block text encoding of some bytes.
    static std::string encodedText (const std::string& bytes);

    // How long a reader may take for an input of this size: generous for a loaded machine and
    // a sanitizer build, yet a reader that freezes takes seconds for a few hundred bytes.
    static double secondsAllowedFor (std::size_t numBytes);

    // A state that nests far deeper than any recursive reader's stack.
    static constexpr int deepNesting = 100000;
};
} // namespace nimbra::test
