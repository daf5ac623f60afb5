/*
 * Builds the hostile inputs the readers are tested with: documents spells out each malformed or
 * abusive XML text around a root tag the caller chooses, and stateBlobs, hostStates and
 * settingsTexts put those texts inside the containers each reader takes. binaryWrapper and
 * encodedText build those containers, and hostStates nests the encoded results of stateBlobs
 * inside a child element, so one hostile text reaches a reader through every layer.
 * secondsAllowedFor gives the time a test allows a reader for an input of a given size.
 */
#include "tests/support/HostileXml.h"

#include <juce_core/juce_core.h>

namespace nimbra::test
{
namespace
{
    // Joins count copies of text, reserving the full size first so the deep-nesting case does not
    // keep reallocating; a count of zero gives an empty string.
    std::string repeat (const std::string& text, int count)
    {
        std::string result;
        result.reserve (text.size() * static_cast<std::size_t> (count));
        for (int i = 0; i < count; ++i)
            result += text;
        return result;
    }

    // Attributes go straight after the tag, so callers start them with a space; empty content
    // still gives an opening and a closing tag, never a self-closing one.
    std::string element (const std::string& tag, const std::string& attributes, const std::string& content)
    {
        return "<" + tag + attributes + ">" + content + "</" + tag + ">";
    }

    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // A well-formed parameter, so that the hostile parts sit among the same content a real state
    // holds.
    const std::string param = "<PARAM id=\"Dry-Wet\" value=\"0.5\"/>";
} // namespace

std::vector<HostileXml::Case> HostileXml::documents (const std::string& root)
{
    // Ten levels of ten references each: l0 is "ha", two characters, l1 is twenty, and l9 is two
    // billion, while the document itself stays small.
    constexpr int laughLevels = 10;
    std::string laughs = "<!DOCTYPE " + root + " [<!ENTITY l0 \"ha\">";
    for (int level = 1; level < laughLevels; ++level)
        laughs += "<!ENTITY l" + std::to_string (level) + " \"" +
                  repeat ("&l" + std::to_string (level - 1) + ";", laughLevels) + "\">";
    // Only the root's attribute refers to the deepest entity, so the expansion happens only in a
    // reader that resolves entities at all.
    laughs += "]>" + element (root, " a=\"&l" + std::to_string (laughLevels - 1) + ";\"", "");

    // About 180 bytes: text after a processing instruction inside an element sent the
    // framework's reader round the same characters for ever.
    const auto processingInstructions =
        declaration + element (root, "", param + "<?nimbra a?>x<?nimbra b?>y" + param + "<?nimbra c?>z");

    // Each description names its case in test output, and hostStates puts a prefix before it.
    return {
        { "malformed UTF-8 (a four-byte lead) at the end of an attribute value",
          element (root, "", "<PARAM id=\"Dry-Wet\" value=\"0.5\xF0\"/>") },
        { "a truncated multi-byte sequence as the document's last bytes", "<" + root + " a=\"\xE2\x82" },
        { "a lone continuation byte and an overlong slash in attribute values",
          element (root, " a=\"\x80\" b=\"\xC0\xAF\"", "") },
        { "a UTF-16 surrogate encoded in UTF-8", element (root, " a=\"\xED\xA0\x80\"", "") },
        { "names the framework's reader took but cannot write back (digit, hyphen, dot first)",
          element (root, " 1a=\"x\"", "<-b .c=\"y\"/>") },
        { "an attribute without a name", element (root, " =\"x\"", "") },
        { "names beyond ASCII, which the framework writes but does not read back",
          element (root, " base64\xC6\x95lob=\"009\"", "<\xC5\xB5x/>") },
        { "processing instructions between text inside an element", processingInstructions },
        { "text followed by nested elements",
          element (root, "", "text" + element ("a", "", element ("b", "", param))) },
        { "a character-data section", element (root, "", "<![CDATA[" + param + "]]>") },
        { "a number whose exponent overflows the framework's number parser",
          element (root, "", "<PARAM id=\"Dry-Wet\" value=\"1e99999999999\"/>") },
        { "a binary property declaring two gigabytes", element (root, " base64:blob=\"2000000000.A\"", "") },
        { "a binary property declaring a negative size", element (root, " base64:blob=\"-1.A\"", "") },
        { "nested entity expansion (billion laughs)", laughs },
        { "an outside entity naming a device",
          "<!DOCTYPE " + root + " SYSTEM \"/dev/zero\">" + element (root, "", "&zero;") },
        { "an undeclared entity", element (root, " a=\"&nimbra;\"", "") },
        { "duplicate attributes", element (root, " a=\"1\" a=\"2\"", "") },
        { "text after the root element", element (root, "", param) + "trailing" },
        { "an unterminated quote", "<" + root + " a=\"" + repeat ("x", 64) },
        { "unmatched tags", element (root, "", "<a><b></a></b>") },
        { "a character reference to NUL", element (root, " a=\"&#0;\"", "") },
        { "a character reference beyond Unicode", element (root, " a=\"&#x7FFFFFFF;\"", "") },
        { "nesting 100000 elements deep (about 0.9 MB)", "<" + root + ">" + repeat ("<ab>", deepNesting) +
                                                             repeat ("</ab>", deepNesting) + "</" + root +
                                                             ">" },
    };
}

// A linear budget of 0.5 s plus 2 s per mebibyte: the deep-nesting case, 900000 bytes or about
// 0.86 MiB, gets about 2.2 s, and a 180-byte document just over 0.5 s.
double HostileXml::secondsAllowedFor (std::size_t numBytes)
{
    constexpr double baseSeconds = 0.5;
    constexpr double secondsPerMegabyte = 2.0;
    return baseSeconds + secondsPerMegabyte * static_cast<double> (numBytes) / (1 << 20);
}

std::string HostileXml::binaryWrapper (const std::string& text, long long declaredBytes)
{
    // The wrapper is four header bytes, the declared count as a 32-bit integer, the text, and a
    // closing zero byte.
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    // Only the low 32 bits of the count survive; passing through the unsigned type, 0x80000000
    // comes out as the most negative int instead of being clamped.
    out.writeInt (static_cast<int> (static_cast<juce::uint32> (declaredBytes)));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return { static_cast<const char*> (out.getData()), out.getDataSize() };
}

std::string HostileXml::binaryWrapper (const std::string& text)
{
    // Declares exactly the text's length, not counting the closing zero.
    return binaryWrapper (text, static_cast<long long> (text.size()));
}

// JUCE writes the decoded size in decimal, a dot, then the encoded characters, the form the
// hand-written settings cases copy.
std::string HostileXml::encodedText (const std::string& bytes)
{
    const juce::MemoryBlock block (bytes.data(), bytes.size());
    return block.toBase64Encoding().toStdString();
}

std::vector<HostileXml::Case> HostileXml::stateBlobs()
{
    std::vector<Case> cases;
    // Every hostile document goes in under the root tag a state reader expects, each with a byte
    // count that matches its text.
    for (auto& document : documents ("State"))
        cases.push_back ({ document.description, binaryWrapper (document.bytes) });

    const std::string state = "<State><Parameters>" + param + "</Parameters></State>";
    // Twelve bytes cover only the start of the state, so a reader that trusts the count sees a
    // cut-off document.
    cases.push_back ({ "a byte count shorter than the text", binaryWrapper (state, 12) });
    // The framework's own lookups ignore case, and assert where only the case differs.
    cases.push_back ({ "a root named like a state in another case",
                       binaryWrapper ("<state><Parameters>" + param + "</Parameters></state>") });
    cases.push_back (
        { "a byte count that is negative as a signed integer", binaryWrapper (state, 0x80000000LL) });
    cases.push_back ({ "a byte count of zero", binaryWrapper (state, 0) });
    // The header declares a byte count, but neither text nor the closing zero follows.
    cases.push_back ({ "only the header", std::string ("VC2!\x10\0\0\0", 8) });
    // The zero is part of the text, so the declared count runs past the point where a read that
    // stops at a zero ends.
    cases.push_back (
        { "a zero byte inside the text cuts it short",
          binaryWrapper ("<State><Parameters>" + std::string (1, '\0') + "</Parameters></State>") });
    return cases;
}

std::vector<HostileXml::Case> HostileXml::hostStates()
{
    std::vector<Case> cases;
    // The hostile documents as the host's own outer XML.
    for (auto& document : documents ("VST3PluginState"))
        cases.push_back ({ "a host state that is " + document.description, binaryWrapper (document.bytes) });

    // Wraps a component's text in the host-state elements the readers expect, spelled in the
    // expected case.
    const auto around = [] (const std::string& componentText)
    { return binaryWrapper ("<VST3PluginState><IComponent>" + componentText + "</IComponent></VST3PluginState>"); };
    // Every hostile state blob, encoded, as the component of an otherwise normal host state.
    for (auto& blob : stateBlobs())
        cases.push_back ({ "a host state around " + blob.description, around (encodedText (blob.bytes)) });
    // Beside the expected elements sit a lowercase parameter and a lowercase parameters element,
    // which a lookup that ignores case could take for the real ones.
    const auto caseVariants = binaryWrapper ("<State><Parameters>" + param + "<param id=\"Pitch\" value=\"x\"/>"
                                             "</Parameters><parameters/></State>");
    cases.push_back ({ "a state whose elements are named like the plug-in's in another case", caseVariants });
    cases.push_back ({ "a host state around a state whose elements differ in case", around (encodedText (caseVariants)) });
    // Both the outer element and the component tag are lowercase.
    cases.push_back ({ "a host state and its component named in another case",
                       binaryWrapper ("<vst3pluginstate><icomponent>" + encodedText (caseVariants) +
                                      "</icomponent></vst3pluginstate>") });
    // Declares nearly a billion bytes while only four characters follow.
    cases.push_back ({ "a component claiming more bytes than its text holds", around ("999999999.ABCD") });
    // The digits are text between the root and the component, where a reader that turns text into
    // numbers meets the long exponent.
    cases.push_back ({ "text beside the component that reads as a number with a ten-digit exponent",
                       binaryWrapper ("<VST3PluginState>5E5555555555<IComponent>12.AB</IComponent></VST3PluginState>") });
    // Escaped XML stands where the encoded size and dot belong.
    cases.push_back ({ "a component that is XML, not an encoding", around ("&lt;State/&gt;") });
    // The component's text is broken by a child element.
    cases.push_back ({ "a component split by an element", around ("12.AB<x/>CD") });
    return cases;
}

std::vector<HostileXml::Case> HostileXml::settingsTexts()
{
    std::vector<Case> cases;
    // Settings documents are given encoded, with no binary wrapper around them.
    for (auto& document : documents ("Settings"))
        cases.push_back ({ document.description, encodedText (document.bytes) });

    cases.push_back ({ "a decoded size the text cannot hold", "999999999.ABCD" });
    cases.push_back ({ "a negative decoded size", "-1.ABCD" });
    // One past the largest 32-bit signed integer, followed by sixteen characters.
    cases.push_back ({ "a decoded size of ten digits", "2147483648." + repeat ("A", 16) });
    cases.push_back ({ "bytes outside ASCII", "8.\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5" });
    // Readable XML with a declaration, not the encoded form at all.
    cases.push_back ({ "readable XML instead of the encoding", declaration + "<Settings Theme=\"1\"/>" });
    return cases;
}
} // namespace nimbra::test
