/*
 * Checks the embedded resources against a catalogue written by hand. Each row, in both theme
 * variants if it is themed, must be found in BinaryData or QlFonts, start with its format's
 * signature, and load as its format. Pictures must decode to the listed size and divide into their
 * frames. Knob strips must visibly move, meter strips must darken frame by frame, and each "on"
 * picture must differ from its "off" twin. Further tests check that nothing is embedded beyond the
 * catalogue and that the process-wide fonts are Montserrat Regular and SemiBold.
 */
#include "ql/style/Fonts.h"

#include <BinaryData.h>
#include <QlFonts.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

namespace
{
enum class Format
{
    jpeg,
    png,
    svg,
    font
};

enum class Motion
{
    none,        // a single picture
    differs,     // the first and the last shown frame differ
    fewerLights, // every frame lights less than the one before
    unlikeOff,   // an "on" picture that must differ from its "off" twin
};

// Every embedded resource, written out independently of the generator that paints them.
// Themed rows stand for both the "Light_" and the "Dark_" resource.
struct Resource
{
    // For a themed row, the name without its "Light_" or "Dark_" prefix.
    const char* name;
    bool themed;
    Format format;
    int width;
    int height; // of the whole picture (or an SVG's view box)
    // Frames in the whole picture; shownFrames is how many of them the check for motion spans.
    int frames;
    // Motion::differs compares frame 0 with frame shownFrames - 1, so a knob's last stored frame
    // is never compared.
    int shownFrames;
    Motion motion;
};

// A knob strip stacks 121 frames vertically: the Input strip's 57596 rows give 476 rows per frame.
// Only 120 of the frames are shown.
constexpr int knobFrames = 121;
constexpr int knobShownFrames = 120;
// A meter strip has 13 frames, all shown: 5460 rows give 420 rows per frame.
constexpr int meterFrames = 13;

// clang-format off
const Resource catalogue[] = {
    { "Input_Strip_jpg",        true, Format::jpeg,   46, 57596, knobFrames, knobShownFrames, Motion::differs },
    { "Output_Strip_jpg",       true, Format::jpeg,   44, 57596, knobFrames, knobShownFrames, Motion::differs },
    { "Density_Strip_jpg",      true, Format::jpeg,  210, 25410, knobFrames, knobShownFrames, Motion::differs },
    { "Length_Strip_jpg",       true, Format::jpeg,  174, 22022, knobFrames, knobShownFrames, Motion::differs },
    { "Pitch_Strip_jpg",        true, Format::jpeg,  176, 22264, knobFrames, knobShownFrames, Motion::differs },
    { "PitchSpread_Strip_jpg",  true, Format::jpeg,  218, 18392, knobFrames, knobShownFrames, Motion::differs },
    { "StereoSpread_Strip_jpg", true, Format::jpeg,  216, 18392, knobFrames, knobShownFrames, Motion::differs },
    { "Feedback1_Strip_jpg",    true, Format::jpeg,  182, 22022, knobFrames, knobShownFrames, Motion::differs },
    { "Pan_Strip_jpg",          true, Format::jpeg,   44, 13552, knobFrames, knobShownFrames, Motion::differs },
    { "Feedback2_Strip_jpg",    true, Format::jpeg,  182, 22022, knobFrames, knobShownFrames, Motion::differs },
    { "Delay_Strip_jpg",        true, Format::jpeg,  182, 22022, knobFrames, knobShownFrames, Motion::differs },
    { "Direction_Strip_jpg",    true, Format::jpeg,   46, 13552, knobFrames, knobShownFrames, Motion::differs },
    { "DelayWarp_Strip_jpg",    true, Format::jpeg,  182, 22022, knobFrames, knobShownFrames, Motion::differs },
    { "DryWet_Strip_jpg",       true, Format::jpeg,  246, 29766, knobFrames, knobShownFrames, Motion::differs },
    { "LoCut_Strip_jpg",        true, Format::jpeg,  134, 16214, knobFrames, knobShownFrames, Motion::differs },
    { "LoCutWindow_Strip_jpg",  true, Format::jpeg,  126,  6776, knobFrames, knobShownFrames, Motion::differs },
    { "HiCut_Strip_jpg",        true, Format::jpeg,  134, 16214, knobFrames, knobShownFrames, Motion::differs },
    { "HiCutWindow_Strip_jpg",  true, Format::jpeg,  126,  6776, knobFrames, knobShownFrames, Motion::differs },
    { "PreWidth_Strip_jpg",     true, Format::jpeg,  134, 16214, knobFrames, knobShownFrames, Motion::differs },
    { "InputLights_Strip_jpg",  true, Format::jpeg,   44,  5460, meterFrames, meterFrames, Motion::fewerLights },
    { "OutputLights_Strip_jpg", true, Format::jpeg,   46,  5460, meterFrames, meterFrames, Motion::fewerLights },
    { "BPM_off_jpg",            true, Format::jpeg,   46,    56, 1, 1, Motion::none },
    { "BPM_on_jpg",             true, Format::jpeg,   46,    56, 1, 1, Motion::unlikeOff },
    { "SNAP_off_jpg",           true, Format::jpeg,   44,    56, 1, 1, Motion::none },
    { "SNAP_on_jpg",            true, Format::jpeg,   44,    56, 1, 1, Motion::unlikeOff },
    { "Freeze_off_jpg",         true, Format::jpeg,  108,   108, 1, 1, Motion::none },
    { "Freeze_on_jpg",          true, Format::jpeg,  108,   108, 1, 1, Motion::unlikeOff },
    { "Undo_off_jpg",           true, Format::jpeg,   64,    46, 1, 1, Motion::none },
    { "Undo_on_jpg",            true, Format::jpeg,   64,    46, 1, 1, Motion::unlikeOff },
    { "Redo_off_jpg",           true, Format::jpeg,   64,    46, 1, 1, Motion::none },
    { "Redo_on_jpg",            true, Format::jpeg,   64,    46, 1, 1, Motion::unlikeOff },
    { "Compare_off_jpg",        true, Format::jpeg,  128,    46, 1, 1, Motion::none },
    { "Compare_on_jpg",         true, Format::jpeg,  128,    46, 1, 1, Motion::unlikeOff },
    { "Copy_off_jpg",           true, Format::jpeg,   64,    46, 1, 1, Motion::none },
    { "Copy_on_jpg",            true, Format::jpeg,   64,    46, 1, 1, Motion::unlikeOff },
    { "Background_jpg",         true, Format::jpeg, 1800,   960, 1, 1, Motion::none },
    { "LightMode_png",                  false, Format::png,   60,   60, 1, 1, Motion::none },
    { "DarkMode_png",                   false, Format::png,   60,   60, 1, 1, Motion::none },
    { "QL_LOGO_PURP_SHADOW_NIMBRA_png", false, Format::png,   64,   64, 1, 1, Motion::none },
    { "left_svg",                       false, Format::svg,  256,  512, 1, 1, Motion::none },
    { "right_svg",                      false, Format::svg,  256,  512, 1, 1, Motion::none },
    { "random_svg",                     false, Format::svg, 1024, 1024, 1, 1, Motion::none },
    { "MontserratRegular_ttf",          false, Format::font,   0,    0, 0, 0, Motion::none },
    { "MontserratSemiBold_ttf",         false, Format::font,   0,    0, 0, 0, Motion::none },
};
// clang-format on

// Names the row in test listings.
void PrintTo (const Resource& resource, std::ostream* stream)
{
    *stream << resource.name;
}

const char* const themes[] = { "Light_", "Dark_" };

// A themed row such as "BPM_on_jpg" yields "Light_BPM_on_jpg" and "Dark_BPM_on_jpg"; any other row
// yields its name alone.
juce::StringArray namesOf (const Resource& resource)
{
    if (!resource.themed)
        return { resource.name };
    juce::StringArray names;
    for (const auto* theme : themes)
        names.add (juce::String (theme) + resource.name);
    return names;
}

// The editor's pictures are the product's resources; the fonts belong to the maker's look.
juce::MemoryBlock bytesOf (const juce::String& name)
{
    // BinaryData is searched first, then QlFonts. If neither has the name, the empty block
    // returned is reported as not embedded.
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
    if (data == nullptr)
        data = QlFonts::getNamedResource (name.toRawUTF8(), size);
    return data == nullptr ? juce::MemoryBlock() : juce::MemoryBlock (data, static_cast<size_t> (size));
}

bool startsWith (const juce::MemoryBlock& bytes, std::initializer_list<unsigned char> signature)
{
    // Data shorter than the signature fails here instead of being read past its end.
    if (bytes.getSize() < signature.size())
        return false;
    return std::equal (signature.begin(), signature.end(),
                       static_cast<const unsigned char*> (bytes.getData()));
}

bool hasSignatureOf (Format format, const juce::MemoryBlock& bytes)
{
    switch (format)
    {
        case Format::jpeg:
            // These are the standard leading bytes: FF D8 FF for JPEG, 0x89 "PNG" for PNG, and the
            // TrueType version 0x00010000 for the fonts.
            return startsWith (bytes, { 0xff, 0xd8, 0xff });
        case Format::png:
            return startsWith (bytes, { 0x89, 'P', 'N', 'G' });
        case Format::svg:
            // Only leading white space is skipped, so the <svg> element must come first in the
            // file.
            return bytes.toString().trimStart().startsWith ("<svg");
        case Format::font:
            return startsWith (bytes, { 0x00, 0x01, 0x00, 0x00 });
    }
    // Reached only for a value that is none of the enumerators.
    return false;
}

juce::Image decode (const juce::MemoryBlock& bytes)
{
    // Goes through ImageCache, so decoded images stay cached until TearDown releases the unused
    // ones.
    return juce::ImageCache::getFromMemory (bytes.getData(), static_cast<int> (bytes.getSize()));
}

juce::Image frameOf (const juce::Image& strip, int frame, int frameCount)
{
    // Integer division gives the rows per frame: 57596 / 121 = 476, so frame 5 covers rows 2380 to
    // 2855.
    const auto height = strip.getHeight() / frameCount;
    return strip.getClippedImage ({ 0, frame * height, strip.getWidth(), height });
}

// Mean absolute difference per channel, 0 to 255: JPEG noise stays well below a changed picture.
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    // Loops over a's size only; every caller passes pictures of the same listed size.
    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = pixelsA.getPixelColour (x, y);
            const auto q = pixelsB.getPixelColour (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) +
                   std::abs (p.getBlue() - q.getBlue());
        }
    // Each pixel adds three channel differences, so the total is divided by three times the pixel
    // count. A single channel off by 6 everywhere gives exactly 2.0.
    return sum / (3.0 * a.getWidth() * a.getHeight());
}

// How much light a meter frame gives off: the summed brightness of its pixels.
double brightnessOf (const juce::Image& frame)
{
    const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
            sum += static_cast<double> (pixels.getPixelColour (x, y).getPerceivedBrightness());
    return sum;
}

// Measured in meanDifference units. A change must exceed 2.0, so the one-channel-by-6 example
// above would fail.
constexpr double visibleChange = 2.0;

void expectPictureMatches (const Resource& resource, const juce::String& name, const juce::MemoryBlock& bytes)
{
    const auto image = decode (bytes);
    ASSERT_TRUE (image.isValid()) << name;
    EXPECT_EQ (image.getWidth(), resource.width) << name;
    EXPECT_EQ (image.getHeight(), resource.height) << name;
    // Rows left over would shift each frameOf window off the frames' true bounds.
    EXPECT_EQ (image.getHeight() % resource.frames, 0) << name << " does not divide into its frames";

    if (resource.format == Format::png)
    {
        // The pictures float over the panel: their corners must be transparent.
        ASSERT_TRUE (image.hasAlphaChannel()) << name;
        // Only the top-left pixel is sampled.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << name;
    }

    if (resource.motion == Motion::differs)
    {
        // Compares the first shown frame with the last shown frame (index 119 for a knob).
        EXPECT_GT (meanDifference (frameOf (image, 0, resource.frames),
                                   frameOf (image, resource.shownFrames - 1, resource.frames)),
                   visibleChange)
            << name << " does not move";
    }

    if (resource.motion == Motion::fewerLights)
    {
        // Each frame must be strictly darker than the one before it, which for a 13-frame meter is
        // 12 comparisons.
        for (int frame = 1; frame < resource.frames; ++frame)
        {
            EXPECT_LT (brightnessOf (frameOf (image, frame, resource.frames)),
                       brightnessOf (frameOf (image, frame - 1, resource.frames)))
                << name << " frame " << frame << " is not darker than the one above it";
        }
    }

    if (resource.motion == Motion::unlikeOff)
    {
        // For example, "Dark_Freeze_on_jpg" is compared with "Dark_Freeze_off_jpg", decoded from
        // the same theme.
        const auto off = decode (bytesOf (name.replace ("_on_", "_off_")));
        ASSERT_TRUE (off.isValid()) << name;
        EXPECT_GT (meanDifference (image, off), visibleChange) << name << " looks like its off picture";
    }
}

void expectDrawableMatches (const Resource& resource, const juce::String& name,
                            const juce::MemoryBlock& bytes)
{
    // Parses the SVG bytes; a null result means the data was not read as a drawable.
    const auto drawable = juce::Drawable::createFromImageData (bytes.getData(), bytes.getSize());
    ASSERT_NE (drawable, nullptr) << name;
    const auto* composite = dynamic_cast<const juce::DrawableComposite*> (drawable.get());
    ASSERT_NE (composite, nullptr) << name;
    // The content area must match the listed view box, for example 256 × 512 for left_svg.
    EXPECT_EQ (composite->getContentArea(), juce::Rectangle<float> (static_cast<float> (resource.width),
                                                                    static_cast<float> (resource.height)))
        << name;
    // Empty bounds would mean the file parses but draws nothing.
    EXPECT_FALSE (drawable->getDrawableBounds().isEmpty()) << name << " draws nothing";
}

void expectFontMatches (const juce::String& name, const juce::MemoryBlock& bytes)
{
    // Builds a typeface from the embedded bytes; its family name must be Montserrat.
    const auto face = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
    ASSERT_NE (face, nullptr) << name;
    EXPECT_EQ (face->getName(), "Montserrat") << name;
}

class ResourceCatalogue : public testing::TestWithParam<Resource>
{
protected:
    // Strips are large; keep only one decoded at a time.
    void TearDown() override { juce::ImageCache::releaseUnusedImages(); }
};

std::string rowName (const testing::TestParamInfo<Resource>& info)
{
    // gtest names each instantiated test after its row, for example
    // Everything/ResourceCatalogue.IsEmbeddedWithItsFormatSizeAndFrames/Input_Strip_jpg.
    return info.param.name;
}
} // namespace

TEST_P (ResourceCatalogue, IsEmbeddedWithItsFormatSizeAndFrames)
{
    const auto& resource = GetParam();
    for (const auto& name : namesOf (resource))
    {
        const auto bytes = bytesOf (name);
        // ASSERT ends this row's test at the first missing variant, so the checks below never see
        // empty bytes.
        ASSERT_FALSE (bytes.isEmpty()) << name << " is not embedded";
        EXPECT_TRUE (hasSignatureOf (resource.format, bytes)) << name << " has the wrong format";

        // Fonts are the only format left for the final branch.
        if (resource.format == Format::jpeg || resource.format == Format::png)
            expectPictureMatches (resource, name, bytes);
        else if (resource.format == Format::svg)
            expectDrawableMatches (resource, name, bytes);
        else
            expectFontMatches (name, bytes);
    }
}

// Creates one test for each catalogue row.
INSTANTIATE_TEST_SUITE_P (Everything, ResourceCatalogue, testing::ValuesIn (catalogue), rowName);

TEST (ResourceCatalogue, HoldsNothingBeyondTheCatalogue)
{
    std::set<std::string> expected;
    // Themed rows contribute both theme names, matching how they are embedded.
    for (const auto& resource : catalogue)
        for (const auto& name : namesOf (resource))
            expected.insert (name.toStdString());

    // Both lists are merged into one set, so the comparison shows every extra and every missing
    // name in a single failure.
    std::set<std::string> embedded (BinaryData::namedResourceList,
                                    BinaryData::namedResourceList + BinaryData::namedResourceListSize);
    embedded.insert (QlFonts::namedResourceList, QlFonts::namedResourceList + QlFonts::namedResourceListSize);
    EXPECT_EQ (embedded, expected);
}

TEST (ResourceCatalogue, ProcessWideFontsAreMontserrat)
{
    // Both faces must load as the Montserrat family, each with its own style name.
    const std::pair<juce::Typeface::Ptr, const char*> faces[] = {
        { ql::style::Fonts::regular(), "Regular" }, { ql::style::Fonts::semiBold(), "SemiBold" }
    };
    for (const auto& [face, style] : faces)
    {
        ASSERT_NE (face, nullptr) << style;
        EXPECT_EQ (face->getName(), "Montserrat");
        EXPECT_EQ (face->getStyle(), style);
    }
}
