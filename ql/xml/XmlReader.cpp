#include "ql/xml/XmlReader.h"

#include "ql/xml/BoundedFile.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace ql::xml
{
namespace
{
    constexpr char binaryMagic[] = "VC2!";
    constexpr std::size_t binaryHeaderBytes = 8;
    constexpr char base64AttributePrefix[] = "base64:";
    // The framework's number parser accumulates a decimal exponent in an int; ten significant
    // digits can overflow it.
    constexpr int maxExponentDigits = 9;
    // The memory-block text encoding's count is parsed as an int.
    constexpr std::size_t maxCountDigits = 9;
    constexpr int bitsPerByte = 8;
    constexpr int bitsPerEncodedCharacter = 6;

    bool isXmlWhitespace (char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r';
    }

    bool isDigit (char c)
    {
        return c >= '0' && c <= '9';
    }

    // True for any exponent with more significant digits than the framework's parser can hold,
    // wherever it stands: a superset of the texts that parser would overflow on.
    bool hasOverflowingExponent (const char* text)
    {
        for (auto* p = text; *p != 0; ++p)
        {
            if (*p != 'e' && *p != 'E')
                continue;
            auto* digits = p + 1;
            if (*digits == '+' || *digits == '-')
                ++digits;
            while (*digits == '0')
                ++digits;
            int count = 0;
            while (isDigit (digits[count]))
                ++count;
            if (count > maxExponentDigits)
                return true;
        }
        return false;
    }

    // Builds the tree while expat parses, refusing the document (by stopping the parser) as
    // soon as a limit or a rule is broken. Children are collected per open element and linked
    // when it closes, so that adding one costs the same however many came before it.
    class TreeBuilder
    {
    public:
        TreeBuilder (XML_Parser p, const XmlLimits& l)
            : parser (p)
            , limits (l)
        {
            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetCharacterDataHandler (parser, characterData);
            XML_SetStartCdataSectionHandler (parser, startCdata);
            // Refusing every document type declaration rules out entity expansion and any
            // reference to another file before it can start.
            XML_SetStartDoctypeDeclHandler (parser, startDoctype);
        }

        std::unique_ptr<juce::XmlElement> takeRoot() { return std::move (root); }

    private:
        struct OpenElement
        {
            std::unique_ptr<juce::XmlElement> element;
            std::vector<std::unique_ptr<juce::XmlElement>> children;
            std::string text;
        };

        static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

        // expat may still deliver a few call-backs after it was stopped; they are ignored.
        void refuse()
        {
            refused = true;
            XML_StopParser (parser, XML_FALSE);
        }

        bool countNode()
        {
            if (++numNodes <= limits.maxNodes)
                return true;
            refuse();
            return false;
        }

        // The framework's writer takes any valid XML name, but its reader only ASCII ones: a
        // name beyond ASCII would be written on the next save and lost on the load after it.
        static std::optional<juce::String> nameFrom (const XML_Char* text)
        {
            for (auto* p = text; *p != 0; ++p)
                if (static_cast<unsigned char> (*p) >= 0x80)
                    return std::nullopt;
            auto name = juce::String (text);
            if (!juce::XmlElement::isValidXmlName (name))
                return std::nullopt;
            return name;
        }

        static juce::String fromUtf8 (const XML_Char* text)
        {
            // expat has checked that every name and value is well-formed UTF-8.
            return juce::String::fromUTF8 (text, static_cast<int> (std::strlen (text)));
        }

        static bool isAcceptableValue (const juce::String& name, const XML_Char* value)
        {
            if (hasOverflowingExponent (value))
                return false;
            if (!name.startsWith (base64AttributePrefix))
                return true;
            // Only a value with a dot is decoded as binary by the value tree.
            const auto length = std::strlen (value);
            return std::memchr (value, '.', length) == nullptr ||
                   XmlReader::isPlausibleEncoding (value, length);
        }

        static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            auto& builder = of (userData);
            if (builder.refused)
                return;
            if (static_cast<int> (builder.openElements.size()) >= builder.limits.maxDepth ||
                !builder.countNode())
                return builder.refuse();

            const auto tag = nameFrom (name);
            if (!tag.has_value())
                return builder.refuse();
            auto element = std::make_unique<juce::XmlElement> (*tag);

            int numAttributes = 0;
            for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
            {
                if (++numAttributes > builder.limits.maxAttributesPerElement)
                    return builder.refuse();
                const auto attributeName = nameFrom (attribute[0]);
                if (!attributeName.has_value() || !isAcceptableValue (*attributeName, attribute[1]))
                    return builder.refuse();
                element->setAttribute (juce::Identifier (*attributeName), fromUtf8 (attribute[1]));
            }

            if (!builder.openElements.empty() && !builder.flushText (builder.openElements.back()))
                return;
            builder.openElements.push_back ({ std::move (element), {}, {} });
        }

        static void XMLCALL endElement (void* userData, const XML_Char*)
        {
            auto& builder = of (userData);
            if (builder.refused)
                return;
            auto& closing = builder.openElements.back();
            if (!builder.flushText (closing))
                return;

            // Prepending in reverse order links the children in document order at constant cost each.
            for (auto child = closing.children.rbegin(); child != closing.children.rend(); ++child)
                closing.element->prependChildElement (child->release());
            auto element = std::move (closing.element);
            builder.openElements.pop_back();

            if (builder.openElements.empty())
                builder.root = std::move (element);
            else
                builder.openElements.back().children.push_back (std::move (element));
        }

        static void XMLCALL characterData (void* userData, const XML_Char* text, int length)
        {
            auto& builder = of (userData);
            if (builder.refused || builder.openElements.empty())
                return;

            const auto* end = text + length;
            if (!builder.limits.allowText)
            {
                if (!std::all_of (text, end, isXmlWhitespace))
                    builder.refuse();
                return;
            }
            builder.openElements.back().text.append (text, end);
        }

        // Text between two pieces of markup becomes one text node unless it is only white
        // space, as the framework's reader does; comments do not split it. A carriage return
        // (only a character reference can leave one after expat's line-end handling) is
        // refused: the framework writes it as it is and reads it back as a line feed, so the
        // text would change with the next save.
        bool flushText (OpenElement& element)
        {
            const auto text = std::move (element.text);
            element.text.clear();
            if (text.empty())
                return true;

            const auto content = juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
            if (!content.containsNonWhitespaceChars())
                return true;
            if (content.containsChar ('\r') || !countNode())
            {
                refuse();
                return false;
            }
            element.children.push_back (
                std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (content)));
            return true;
        }

        // Character-data sections are text like any other where text is allowed.
        static void XMLCALL startCdata (void* userData)
        {
            auto& builder = of (userData);
            if (!builder.refused && !builder.limits.allowText)
                builder.refuse();
        }

        static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*,
                                          int)
        {
            of (userData).refuse();
        }

        XML_Parser parser;
        const XmlLimits& limits;
        std::vector<OpenElement> openElements;
        std::unique_ptr<juce::XmlElement> root;
        int numNodes = 0;
        bool refused = false;
    };

    struct ParserDeleter
    {
        void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
    };
} // namespace

std::unique_ptr<juce::XmlElement> XmlReader::parse (const void* utf8, std::size_t numBytes,
                                                    const XmlLimits& limits)
{
    if (utf8 == nullptr)
        return {};
    // Only as much as the bound allows is even looked at.
    const auto* text = static_cast<const char*> (utf8);
    const auto searched = numBytes > limits.maxBytes ? limits.maxBytes + 1 : numBytes;
    numBytes = static_cast<std::size_t> (std::find (text, text + searched, '\0') - text);
    if (numBytes == 0 || numBytes > limits.maxBytes ||
        numBytes > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return {};

    // Naming the encoding makes expat read UTF-8 whatever the declaration says.
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserDeleter> parser { XML_ParserCreate (
        "UTF-8") };
    if (parser == nullptr)
        return {};

    TreeBuilder builder { parser.get(), limits };
    if (XML_Parse (parser.get(), text, static_cast<int> (numBytes), XML_TRUE) != XML_STATUS_OK)
        return {};
    // expat accepts a document only once its root element has closed.
    return builder.takeRoot();
}

std::unique_ptr<juce::XmlElement> XmlReader::parseBinary (const void* data, std::size_t numBytes,
                                                          const XmlLimits& limits)
{
    if (data == nullptr || numBytes <= binaryHeaderBytes ||
        std::memcmp (data, binaryMagic, sizeof (binaryMagic) - 1) != 0)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto declared =
        static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + sizeof (binaryMagic) - 1));
    if (declared <= 0)
        return {};
    const auto available = numBytes - binaryHeaderBytes;
    return parse (bytes + binaryHeaderBytes, juce::jmin (available, static_cast<std::size_t> (declared)),
                  limits);
}

std::unique_ptr<juce::XmlElement> XmlReader::parseEncodedText (const void* ascii, std::size_t numBytes,
                                                               const XmlLimits& limits)
{
    if (ascii == nullptr)
        return {};
    const auto* text = static_cast<const char*> (ascii);
    numBytes = static_cast<std::size_t> (std::find (text, text + numBytes, '\0') - text);
    if (!isPlausibleEncoding (text, numBytes))
        return {};

    juce::MemoryBlock decoded;
    if (!decoded.fromBase64Encoding (juce::String (text, numBytes)))
        return {};
    return parse (decoded.getData(), decoded.getSize(), limits);
}

std::unique_ptr<juce::XmlElement> XmlReader::parseFile (const juce::File& file, const XmlLimits& limits)
{
    const auto content = BoundedFile::read (file, limits.maxBytes);
    if (!content.has_value())
        return {};
    return parse (content->getData(), content->getSize(), limits);
}

bool XmlReader::isPlausibleEncoding (const char* text, std::size_t numBytes)
{
    if (text == nullptr)
        return false;
    const auto* end = text + numBytes;
    // Every character of the encoding is ASCII; anything else is not one.
    if (std::any_of (text, end, [] (char c) { return static_cast<unsigned char> (c) >= 0x80 || c == 0; }))
        return false;

    const auto* dot = std::find (text, end, '.');
    const auto countDigits = static_cast<std::size_t> (dot - text);
    if (dot == end || countDigits == 0 || countDigits > maxCountDigits || !std::all_of (text, dot, isDigit))
        return false;

    juce::int64 declaredBytes = 0;
    for (const auto* p = text; p != dot; ++p)
        declaredBytes = declaredBytes * 10 + (*p - '0');
    const auto encodedBits = static_cast<juce::int64> (end - dot - 1) * bitsPerEncodedCharacter;
    return declaredBytes * bitsPerByte <= encodedBits + bitsPerByte;
}

bool XmlReader::isPlausibleEncoding (const juce::String& text)
{
    return isPlausibleEncoding (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace ql::xml
