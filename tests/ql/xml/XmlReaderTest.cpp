/*
 * Tests XmlReader against hostile input and against its limits. Well-formed documents must read as
 * the framework reads them. Every hostile document, and every document one step past a limit, must
 * come back null. The worst shapes inside the limits must parse within a budget that scales with
 * their size, and on glibc within a memory bound. Text is refused unless the limits allow it, and
 * BoundedFile must refuse anything but a regular file within its bound. The helpers build
 * documents of an exact depth, width or child count.
 */
#include "ql/xml/XmlReader.h"
#include "ql/xml/BoundedFile.h"
#include "tests/support/HostileXml.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#if !JUCE_WINDOWS
#include <sys/stat.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
using ql::xml::XmlLimits;
using ql::xml::XmlReader;

// With no limits given, the default XmlLimits apply.
std::unique_ptr<juce::XmlElement> parse (const std::string& text, const XmlLimits& limits = {})
{
    return XmlReader::parse (text.data(), text.size(), limits);
}

std::string repeat (const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// For example, nested (2) is "<a><a></a></a>", a document of depth 2.
std::string nested (int depth)
{
    return repeat ("<a>", depth) + repeat ("</a>", depth);
}

// For example, withAttributes (2) is "<a a0=\"\" a1=\"\"/>"; the numbered names keep the
// attributes distinct.
std::string withAttributes (int count)
{
    std::string element = "<a";
    for (int i = 0; i < count; ++i)
        element += " a" + std::to_string (i) + "=\"\"";
    return element + "/>";
}

// withChildren (2) is "<a><b/><b/></a>", which has 3 nodes counting the root. So withChildren
// (maxNodes - 1) holds exactly maxNodes nodes.
std::string withChildren (int count)
{
    return "<a>" + repeat ("<b/>", count) + "</a>";
}

// The clock is read in the return expression, before tree is destroyed, so only parsing is timed,
// not freeing the tree.
double secondsToParse (const std::string& text, const XmlLimits& limits = {})
{
    const auto start = std::chrono::steady_clock::now();
    [[maybe_unused]] const auto tree = parse (text, limits);
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

// The budget grows with the document's byte count, so large and small documents share one rule.
double budgetFor (const std::string& text)
{
    return nimbra::test::HostileXml::secondsAllowedFor (text.size());
}
} // namespace

TEST (XmlReader, ReadsWhatTheFrameworksReaderReadsFromWellFormedDocuments)
{
    // The expected strings are the framework writer's single-line output. It writes characters
    // beyond ASCII as numeric references and leaves apostrophes bare, so "é" becomes &#233; and
    // &#x1F3B5; becomes &#127925;. The zero-byte case is built with an explicit length of 14 so
    // the zero and the garbage after it really are in the input.
    const struct
    {
        const char* what;
        std::string document;
        const char* expected;
    } cases[] = {
        { "declaration, comments, processing instructions and white space around the root",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- c --><?pi x?>\r\n<Root a=\"1\"/>\r\n<!-- end "
          "-->\r\n",
          "<Root a=\"1\"/>" },
        { "a byte-order mark", "\xEF\xBB\xBF<Root/>", "<Root/>" },
        { "another declared encoding: the bytes are still UTF-8",
          "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Root a=\"\xC3\xA9\"/>", "<Root a=\"&#233;\"/>" },
        { "predefined entities and character references",
          "<Root a=\"&amp;&lt;&gt;&quot;&apos;&#65;&#x42;&#x1F3B5;\"/>",
          "<Root a=\"&amp;&lt;&gt;&quot;'AB&#127925;\"/>" },
        { "single quotes", "<Root a='x\"y'/>", "<Root a=\"x&quot;y\"/>" },
        { "children in order, white space between them dropped",
          "<Root>\r\n  <A/>\r\n  <B x=\"1\">\r\n    <C/>\r\n  </B>\r\n  <D/>\r\n</Root>",
          "<Root><A/><B x=\"1\"><C/></B><D/></Root>" },
        { "the text ends at the first zero byte, as the framework's readers see it",
          std::string ("<Root/>\0garbage", 14), "<Root/>" },
        { "a literal tab or line feed inside a value reads as a space (XML's rule)", "<Root a=\"x\ty\nz\"/>",
          "<Root a=\"x y z\"/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto tree = parse (c.document);
        ASSERT_NE (tree, nullptr);
        EXPECT_EQ (tree->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), c.expected);
    }
}

TEST (XmlReader, RefusesEveryHostileDocumentQuickly)
{
    // Each document must be refused, and refused within its budget, so a refusal reached only
    // after runaway work still fails.
    for (const auto& hostile : nimbra::test::HostileXml::documents ("Root"))
    {
        SCOPED_TRACE (hostile.description);
        EXPECT_EQ (parse (hostile.bytes), nullptr);
        EXPECT_LT (secondsToParse (hostile.bytes), budgetFor (hostile.bytes));
    }
}

TEST (XmlReader, HoldsEachLimitExactly)
{
    const XmlLimits limits;
    // "<a/>" is 4 bytes, so the padding makes the document exactly maxBytes long; the extra space
    // puts it one byte over.
    const auto atByteLimit = "<a/>" + std::string (limits.maxBytes - 4, ' ');
    const struct
    {
        const char* what;
        std::string withinLimit;
        std::string beyondLimit;
    } cases[] = {
        { "depth", nested (limits.maxDepth), nested (limits.maxDepth + 1) },
        { "nodes", withChildren (limits.maxNodes - 1), withChildren (limits.maxNodes) },
        { "attributes per element", withAttributes (limits.maxAttributesPerElement),
          withAttributes (limits.maxAttributesPerElement + 1) },
        { "bytes", atByteLimit, atByteLimit + " " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_NE (parse (c.withinLimit), nullptr);
        EXPECT_EQ (parse (c.beyondLimit), nullptr);
    }
}

TEST (XmlReader, WorstShapesWithinTheLimitsCostTimeInProportionToTheirSize)
{
    const XmlLimits limits;
    // The attribute markup takes 9 bytes, so a value of maxBytes - 16 leaves the document 7 bytes
    // under the limit.
    const auto longValue = "<a v=\"" + std::string (limits.maxBytes - 16, 'x') + "\"/>";
    const auto wide = withAttributes (limits.maxAttributesPerElement);
    // As many of the widest elements as fit, less one so the "<r>" and "</r>" wrapper still fits.
    const auto wideElements =
        "<r>" + repeat (wide, static_cast<int> (limits.maxBytes / wide.size()) - 1) + "</r>";
    const auto manyNodes = withChildren (limits.maxNodes - 1);
    const auto deepAndWide =
        "<r>" + repeat (nested (limits.maxDepth - 1), limits.maxNodes / limits.maxDepth) + "</r>";

    for (const auto* shape : { &longValue, &wideElements, &manyNodes, &deepAndWide })
    {
        // Parsed once untimed to prove the shape is accepted, so the timing below measures a full
        // successful parse.
        ASSERT_NE (parse (*shape), nullptr);
        EXPECT_LT (secondsToParse (*shape), budgetFor (*shape)) << shape->size() << " bytes";
    }
}

// What a tree keeps allocated, as the C library counts it (the framework allocates through it
// too); a sanitizer's allocator keeps its own books.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
TEST (XmlReader, ATreeCostsASmallMultipleOfItsDocument)
{
    const XmlLimits limits;
    // A tree may keep fewer than 16 bytes per document byte, plus 256 KiB of slack for allocator
    // overhead.
    constexpr std::size_t maxBytesPerDocumentByte = 16;
    constexpr std::size_t slackBytes = 256 << 10;
    const auto allocated = []
    {
        // uordblks is the heap space in use and hblkhd the space in mmapped blocks; large
        // allocations land in the second, so both are summed.
        const auto info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };

    const auto wide = withAttributes (limits.maxAttributesPerElement);
    const std::string shapes[] = {
        withChildren (limits.maxNodes - 1),
        "<r>" + repeat (wide, static_cast<int> (limits.maxBytes / wide.size()) - 1) + "</r>",
        "<a v=\"" + std::string (limits.maxBytes - 16, 'x') + "\"/>",
        "<r>" + repeat (nested (limits.maxDepth - 1), limits.maxNodes / limits.maxDepth) + "</r>",
    };
    for (const auto& shape : shapes)
    {
        const auto before = allocated();
        const auto tree = parse (shape);
        ASSERT_NE (tree, nullptr);
        // The tree is still alive here, and the shape was built before the first reading, so the
        // difference is what the tree itself keeps.
        const auto kept = allocated() - before;
        EXPECT_LT (kept, maxBytesPerDocumentByte * shape.size() + slackBytes) << shape.size() << " bytes";
    }
}
#endif

TEST (XmlReader, TextIsReadOnlyWhereItIsAllowed)
{
    XmlLimits withText;
    withText.allowText = true;

    const std::string document = "<a> x <!-- c --> y &amp; <b/>\r\n  <c><![CDATA[<z>]]></c>\r\n</a>";
    // allowText is off by default, so any text content refuses the document.
    EXPECT_EQ (parse (document), nullptr);
    const auto tree = parse (document, withText);
    ASSERT_NE (tree, nullptr);
    // The comment is dropped, CDATA becomes escaped text, and white-space-only runs between
    // elements vanish. Other text is kept as written, including the two spaces left where the
    // comment was.
    EXPECT_EQ (tree->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<a> x  y &amp; <b/><c>&lt;z&gt;</c></a>");

    // The framework writes a carriage return in text as it is and reads it back as a line feed.
    EXPECT_EQ (parse ("<a>x&#13;y</a>", withText), nullptr);
}

TEST (XmlReader, BinaryWrapperAndTextEncodingFollowTheFrameworksRules)
{
    using nimbra::test::HostileXml;
    const std::string document = "<State a=\"1\"/>";
    const auto fromBinary = [] (const std::string& blob)
    { return XmlReader::parseBinary (blob.data(), blob.size()); };
    const auto fromEncoded = [] (const std::string& text)
    { return XmlReader::parseEncodedText (text.data(), text.size()); };

    // The second argument to binaryWrapper is the count the wrapper declares for its text.
    EXPECT_NE (fromBinary (HostileXml::binaryWrapper (document)), nullptr);
    EXPECT_NE (fromBinary (HostileXml::binaryWrapper (document, 1 << 20)), nullptr)
        << "a count beyond the data is cut";
    // A count of 5 cuts the text to its first five bytes, which is no complete element, so the
    // blob is refused.
    EXPECT_EQ (fromBinary (HostileXml::binaryWrapper (document, 5)), nullptr);
    // Changing the wrapper's first four bytes is enough for the blob to be refused.
    EXPECT_EQ (fromBinary ("VC2?" + HostileXml::binaryWrapper (document).substr (4)), nullptr);

    const auto encoded = HostileXml::encodedText (document);
    EXPECT_NE (fromEncoded (encoded), nullptr);
    EXPECT_NE (fromEncoded (encoded + "\n"), nullptr) << "the decoder skips what is not in its alphabet";
    EXPECT_EQ (fromEncoded ("1" + encoded), nullptr) << "a count larger than the text holds";
}

TEST (BoundedFile, ReadsOnlyRegularFilesWithinTheBound)
{
    const auto folder = nimbra::test::TestEnvironment::home().getChildFile ("bounded");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    // A file of exactly 64 bytes must be read whole, and a file of 65 bytes refused.
    constexpr std::size_t bound = 64;

    const auto fits = folder.getChildFile ("fits");
    ASSERT_TRUE (fits.replaceWithText (juce::String::repeatedString ("x", bound)));
    const auto content = ql::xml::BoundedFile::read (fits, bound);
    ASSERT_TRUE (content.has_value());
    EXPECT_EQ (content->getSize(), bound);

    const auto tooLarge = folder.getChildFile ("tooLarge");
    ASSERT_TRUE (tooLarge.replaceWithText (juce::String::repeatedString ("x", bound + 1)));
    EXPECT_FALSE (ql::xml::BoundedFile::read (tooLarge, bound).has_value());
    // A directory and a missing file are both refused.
    EXPECT_FALSE (ql::xml::BoundedFile::read (folder, bound).has_value());
    EXPECT_FALSE (ql::xml::BoundedFile::read (folder.getChildFile ("missing"), bound).has_value());

#if JUCE_LINUX
    // A pipe's opening waits for a writer; a device never ends; a file whose size says nothing
    // of its content outgrows the bound while it is read.
    const auto pipe = folder.getChildFile ("pipe");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto device = folder.getChildFile ("device");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, true));
    const juce::File growing ("/proc/self/status");
    // The reported size is 0, so only a bound applied to the bytes actually read can refuse this
    // file.
    ASSERT_EQ (growing.getSize(), 0);

    for (const auto& file : { pipe, device, growing })
    {
        SCOPED_TRACE (file.getFullPathName());
        EXPECT_FALSE (ql::xml::BoundedFile::read (file, bound).has_value());
    }
#endif
    // Cleanup happens only if every ASSERT above passed.
    folder.deleteRecursively();
}
