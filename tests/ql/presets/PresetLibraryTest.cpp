/*
 * Checks ql::PresetLibrary on the test processor from PresetFixture, with factory presets under
 * the fixture's shared machine folder and user presets under the home's .config folder. Tests
 * write preset files, rescan, then drive loading, arrow steps, random picks, saving, deleting and
 * edit tracking, and watch results through the current path, parameter values and a listener that
 * counts events. Load safety is tested against damaged values and against files that are not
 * presets at all, with time limits. Edit tracking uses the fixture's clock, advanced by hand, to
 * cross the library's settle time after a load.
 */
#include "ql/presets/PresetLibrary.h"
#include "ql/presets/PresetFile.h"
#include "tests/ql/support/PresetFixture.h"
#include "tests/support/HostileXml.h"
#include "tests/support/ParameterHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#if !JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace
{
using ql::PresetLibrary;
using ql::test::TestProcessor;

// The test processor has six parameters, and a saved preset holds one element for each unless some
// are left out.
constexpr int numTestParameters = 6;

// Counts what the library tells its listener.
struct Events : PresetLibrary::Listener
{
    // Each callback only counts, so a test can compare how often the library reported loads,
    // clears and edits.
    void presetLoaded() override { ++loaded; }
    void presetCleared() override { ++cleared; }
    void presetEdited() override { ++edited; }

    int loaded = 0;
    int cleared = 0;
    int edited = 0;
};

class PresetLibraryTest : public testing::Test, protected ql::test::PresetFixture
{
protected:
    // Factory presets live under the shared machine root, in the maker's and product's folders.
    juce::File factoryFolder() const { return sharedRoot.getChildFile ("Acme/Testa/Presets"); }
    // User presets live under the home's .config folder for the same maker and product.
    juce::File userFolder() const
    {
        return nimbra::test::TestEnvironment::home().getChildFile (".config/Acme/Testa/Presets");
    }

    float mix() const { return processor.valueOf (TestProcessor::mix); }
    juce::String current() const { return library.getCurrentPresetPath(); }
};
} // namespace

TEST_F (PresetLibraryTest, ScansFactoryCategoriesAndUserPresetsInMenuOrder)
{
    writePreset (factoryFolder().getChildFile ("b.flavor"), "0.2");
    writePreset (factoryFolder().getChildFile ("A.flavor"), "0.1");
    writePreset (factoryFolder().getChildFile ("Clouds/Dense.flavor"), "0.3");
    writePreset (factoryFolder().getChildFile ("clear/Air.flavor"), "0.4");
    factoryFolder().getChildFile ("Empty").createDirectory();
    // A file without the preset extension is ignored by the scan.
    writePreset (factoryFolder().getChildFile ("notes.txt"), "0");
    writePreset (userFolder().getChildFile ("Mine.flavor"), "0.5");
    // A preset in a subfolder of the user folder is not listed, as the expected order below shows.
    writePreset (userFolder().getChildFile ("Sub/Hidden.flavor"), "0.6");

    const auto catalogue = library.rescan();
    ASSERT_TRUE (catalogue.hasFactoryFolder);
    ASSERT_TRUE (catalogue.hasUserFolder);
    // Every subfolder of the factory folder becomes a category, sorted without regard to case, and
    // an empty folder is still a category.
    ASSERT_EQ (catalogue.categories.size(), 3u);
    EXPECT_EQ (catalogue.categories[0].name, "clear");
    EXPECT_EQ (catalogue.categories[1].name, "Clouds");
    EXPECT_EQ (catalogue.categories[2].name, "Empty");
    EXPECT_TRUE (catalogue.categories[2].presets.isEmpty());

    juce::StringArray order;
    for (const auto& file : library.getPresetList())
        order.add (file.getRelativePathFrom (sharedRoot.getParentDirectory()));
    // Factory presets at the top come first in case-blind order, then each category's presets in
    // category order, then the user's own; the subfolder preset is absent.
    EXPECT_EQ (order.joinIntoString (" | "),
               "machine/Acme/Testa/Presets/A.flavor | machine/Acme/Testa/Presets/b.flavor"
               " | machine/Acme/Testa/Presets/clear/Air.flavor"
               " | machine/Acme/Testa/Presets/Clouds/Dense.flavor"
               " | .config/Acme/Testa/Presets/Mine.flavor");
}

TEST_F (PresetLibraryTest, ArrowsWrapAtTheEndsAndStartFromThemWithoutACurrentPreset)
{
    const auto one = writePreset (userFolder().getChildFile ("1.flavor"), "0.1");
    const auto two = writePreset (userFolder().getChildFile ("2.flavor"), "0.2");
    const auto three = writePreset (userFolder().getChildFile ("3.flavor"), "0.3");
    // Loaded from elsewhere, so current but not in the list.
    const auto outside = writePreset (sharedRoot.getChildFile ("Outside.flavor"), "0.9");
    library.rescan();

    struct Case
    {
        juce::File from;
        bool next;
        juce::File expected;
    };
    // From a current preset outside the list, previous gives the first and next gives the last;
    // from inside the list, steps wrap at both ends, so one goes back to three and three goes on
    // to one.
    const Case cases[] = {
        { outside, false, one }, { outside, true, three }, { one, false, three },
        { three, true, one },    { two, false, one },      { two, true, three },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (library.load (c.from));
        c.next ? library.loadNext() : library.loadPrevious();
        EXPECT_EQ (current(), c.expected.getFullPathName())
            << c.from.getFileName() << (c.next ? " next" : " previous");
    }
    // The last case ends on preset three, whose mix is 0.3.
    EXPECT_FLOAT_EQ (mix(), 0.3f);

    for (int press = 0; press < 10; ++press)
    {
        // Each random pick lands on a preset in the list.
        library.loadRandom();
        EXPECT_TRUE (library.getPresetList().contains (juce::File (current())));
    }
}

TEST_F (PresetLibraryTest, WithOnePresetEveryStepLoadsItAndWithNoneNothingHappens)
{
    Events events;
    library.addListener (&events);
    // With no presets found, every step does nothing and the name stays Default.
    library.rescan();
    library.loadPrevious();
    library.loadNext();
    library.loadRandom();
    EXPECT_EQ (events.loaded, 0);
    EXPECT_EQ (library.getCurrentPresetName(), "Default");

    const auto only = writePreset (userFolder().getChildFile ("Only.flavor"), "0.7");
    library.rescan();
    // With a single preset, previous, random and next each load it, giving three load events.
    for (const auto step :
         { &PresetLibrary::loadPrevious, &PresetLibrary::loadRandom, &PresetLibrary::loadNext })
    {
        (library.*step)();
        EXPECT_EQ (current(), only.getFullPathName());
    }
    EXPECT_EQ (events.loaded, 3);
    EXPECT_EQ (library.getCurrentPresetName(), "Only");
    library.removeListener (&events);
}

// A preset may come from another version or be damaged: what it holds for a parameter takes
// effect only when it is a finite number; a parameter it lacks keeps its value and stays saved.
TEST_F (PresetLibraryTest, LoadTakesFiniteValuesAndLeavesTheRestAsTheyWere)
{
    struct Case
    {
        const char* body;
        float mix;
        float cutoff;
    };
    // Each case lists a preset body and the mix and cutoff expected after loading it from mix 0.6
    // and cutoff 2000: a missing Mix keeps 0.6, unknown ids and elements are ignored, nan, inf,
    // -inf and 1e999 (out of range, so not finite) keep the old value, and 7 is finite and lands
    // at mix's top, 1.0.
    const Case cases[] = {
        { "<PARAM id=\"Mix\" value=\"0.25\"/><PARAM id=\"Cutoff\" value=\"500\"/>", 0.25f, 500.0f },
        { "<PARAM id=\"Cutoff\" value=\"500\"/>", 0.6f, 500.0f },
        { "<PARAM id=\"Mix\" value=\"0.25\"/><PARAM id=\"Future\" value=\"3\"/><Extra/>", 0.25f, 2000.0f },
        { "<PARAM id=\"Mix\" value=\"nan\"/><PARAM id=\"Cutoff\" value=\"500\"/>", 0.6f, 500.0f },
        { "<PARAM id=\"Mix\" value=\"inf\"/><PARAM id=\"Cutoff\" value=\"-inf\"/>", 0.6f, 2000.0f },
        { "<PARAM id=\"Mix\" value=\"1e999\"/>", 0.6f, 2000.0f },
        { "<PARAM id=\"Mix\" value=\"7\"/>", 1.0f, 2000.0f },
    };

    const auto file = userFolder().getChildFile ("Case.flavor");
    userFolder().createDirectory();
    for (const auto& c : cases)
    {
        nimbra::test::setParameter (processor.parameters, TestProcessor::mix, 0.6f);
        nimbra::test::setParameter (processor.parameters, TestProcessor::cutoff, 2000.0f);
        ASSERT_TRUE (file.replaceWithText (juce::String ("<Parameters>") + c.body + "</Parameters>"));

        // The load still succeeds when values are skipped.
        EXPECT_TRUE (library.load (file)) << c.body;
        EXPECT_FLOAT_EQ (mix(), c.mix) << c.body;
        EXPECT_FLOAT_EQ (processor.valueOf (TestProcessor::cutoff), c.cutoff) << c.body;

        // After every case the saved state still holds a value for mix, cutoff and pitch, so a
        // skipped value is not lost from the state.
        const auto saved = processor.parameters.copyState();
        for (const auto* id : { TestProcessor::mix, TestProcessor::cutoff, TestProcessor::pitch })
            EXPECT_TRUE (saved.getChildWithProperty ("id", id).hasProperty ("value")) << c.body << " " << id;
    }
}

// Presets come from forums and mail: whatever sits at a preset's path, a load must leave the
// parameters as they were, without a crash, a wait or a read of more than a preset can hold.
TEST_F (PresetLibraryTest, FilesThatAreNotPresetsChangeNothingQuickly)
{
    userFolder().createDirectory();
    std::vector<std::pair<std::string, juce::File>> notPresets;
    const auto make = [&] (const std::string& description, const std::string& bytes)
    {
        // Files are numbered by how many cases were added before, so each gets its own name.
        const auto file = userFolder().getChildFile ("Not" + juce::String (notPresets.size()) + ".flavor");
        // Replacing a file's content with nothing deletes it; an empty file is a case of its own.
        EXPECT_TRUE (bytes.empty() ? file.create().wasOk()
                                   : file.replaceWithData (bytes.data(), bytes.size()));
        notPresets.emplace_back (description, file);
    };
    make ("a truncated document", "<Parameters><PARAM id=");
    make ("a state instead of a preset", "<State><PARAM id=\"Mix\" value=\"0.1\"/></State>");
    make ("an empty file", "");
    // The 16-character comment repeated 70000 times adds 1,120,000 bytes, more than the 1,048,576
    // of a megabyte.
    make ("a document beyond a megabyte",
          "<Parameters><PARAM id=\"Mix\" value=\"0.1\"/>" +
              juce::String::repeatedString ("<!-- padding -->", 70000).toStdString() + "</Parameters>");
    for (const auto& hostile : nimbra::test::HostileXml::documents ("Parameters"))
        make (hostile.description, hostile.bytes);

    // Hundreds of megabytes on disk (sparse, so the test writes next to nothing).
    constexpr std::uintmax_t hugeBytes = 300u << 20;
    const auto huge = userFolder().getChildFile ("Huge.flavor");
    ASSERT_TRUE (huge.create());
    // Growing the file by resizing leaves it sparse, so the disk holds next to nothing.
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), hugeBytes);
    notPresets.emplace_back ("a file of hundreds of megabytes", huge);
    // This path is never created.
    notPresets.emplace_back ("a missing file", userFolder().getChildFile ("Missing.flavor"));
    // The user folder itself stands in the list as a path to load.
    notPresets.emplace_back ("a folder", userFolder());
#if JUCE_LINUX
    const auto pipe = userFolder().getChildFile ("Pipe.flavor");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    notPresets.emplace_back ("a pipe", pipe);
    const auto device = userFolder().getChildFile ("Device.flavor");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, true));
    notPresets.emplace_back ("a link to an endless device", device);
#endif

    // A known preset is loaded first so each failed load can be checked to leave mix at 0.4 and
    // the current path unchanged.
    const auto kept = writePreset (userFolder().getChildFile ("Kept.flavor"), "0.4");
    ASSERT_TRUE (library.load (kept));
    Events events;
    library.addListener (&events);
    for (const auto& [description, file] : notPresets)
    {
        SCOPED_TRACE (description);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE (library.load (file));
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        // Every load must finish within the time allowed for the largest preset the library
        // accepts.
        EXPECT_LT (seconds, nimbra::test::HostileXml::secondsAllowedFor (ql::PresetFile::limits.maxBytes));
        EXPECT_FLOAT_EQ (mix(), 0.4f);
        EXPECT_EQ (current(), kept.getFullPathName());
    }
    // No failed load reports a load to listeners.
    EXPECT_EQ (events.loaded, 0);
    library.removeListener (&events);
}

TEST_F (PresetLibraryTest, SavingWritesTheParameterDocumentAndMakesItCurrent)
{
    nimbra::test::setParameter (processor.parameters, TestProcessor::mix, 0.75f);
    // The user folder file for a typed name, with the preset extension.
    const auto file = library.userPresetFileFor ("Warm");
    ASSERT_TRUE (library.save (file));

    const auto text = file.loadFileAsString();
    // The file starts with the XML declaration, a blank line and the Parameters root, with CRLF
    // line ends.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters>\r\n"))
        << text;
    const auto saved = juce::parseXML (text);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getNumChildElements(), numTestParameters);
    EXPECT_EQ (saved->getChildByAttribute ("id", TestProcessor::mix)->getDoubleAttribute ("value"), 0.75);
    EXPECT_EQ (current(), file.getFullPathName());
    EXPECT_TRUE (library.getPresetList().contains (file));
    // A preset just saved is current and counts as unmodified.
    EXPECT_FALSE (library.isModified());

    const auto created = file.getCreationTime();
    nimbra::test::setParameter (processor.parameters, TestProcessor::mix, 0.5f);
    ASSERT_TRUE (library.save (file));
    EXPECT_EQ (
        juce::parseXML (file)->getChildByAttribute ("id", TestProcessor::mix)->getDoubleAttribute ("value"),
        0.5);
    // Saving over an existing preset keeps the file's creation time.
    EXPECT_EQ (file.getCreationTime(), created);

    // A file whose folder cannot exist is not written, and the current preset stays.
    const auto blocked = file.getChildFile ("Inside.flavor");
    // The path lies inside a file, so its folder can never be made; the save fails and the current
    // preset stays as it was.
    EXPECT_FALSE (library.save (blocked));
    EXPECT_EQ (current(), file.getFullPathName());
}

// A switch that is played rather than part of a sound stays out of saved presets, and a load
// leaves it as it is even when a file holds it.
TEST_F (PresetLibraryTest, ParametersOutsidePresetsAreNeitherSavedNorLoaded)
{
    // Loop is left out of presets: saving skips it, and loading leaves its value alone.
    library.setParametersOutsidePresets ({ TestProcessor::loop });
    nimbra::test::setParameter (processor.parameters, TestProcessor::loop, 1.0f);
    const auto file = library.userPresetFileFor ("Played");
    ASSERT_TRUE (library.save (file));
    const auto saved = juce::parseXML (file);
    // Five of the six parameters are saved, with no element for Loop, and Loop's live value is
    // untouched.
    EXPECT_EQ (saved->getNumChildElements(), numTestParameters - 1);
    EXPECT_EQ (saved->getChildByAttribute ("id", TestProcessor::loop), nullptr);
    EXPECT_EQ (processor.valueOf (TestProcessor::loop), 1.0f);

    const auto holding = userFolder().getChildFile ("Holding.flavor");
    ASSERT_TRUE (holding.replaceWithText ("<Parameters><PARAM id=\"Mix\" value=\"0.25\"/>"
                                          "<PARAM id=\"Loop\" value=\"0.0\"/></Parameters>"));
    ASSERT_TRUE (library.load (holding));
    EXPECT_EQ (mix(), 0.25f);
    // The file sets Loop to 0, yet Loop stays at 1 while mix takes the file's 0.25.
    EXPECT_EQ (processor.valueOf (TestProcessor::loop), 1.0f);
}

TEST_F (PresetLibraryTest, TypedNamesKeepOnlySafeCharacters)
{
    // Spaces at the ends are trimmed; stars, hashes, slashes, backslashes, colons, dots, tabs,
    // line breaks and the non-ASCII bytes are dropped; letters, digits, inner spaces, underscores
    // and hyphens stay; a name of only dropped characters becomes empty.
    const std::pair<juce::String, juce::String> cases[] = {
        { juce::String::fromUTF8 ("  Big Cloud*# \xc3\xa9 "), "Big Cloud" },
        { "../../etc/passwd", "etcpasswd" },
        { "C:\\Users\\x", "CUsersx" },
        { "Tab\tand\nline", "Tabandline" },
        { "keep_under-score 2", "keep_under-score 2" },
        { "***", "" },
    };
    for (const auto& [typed, expected] : cases)
    {
        EXPECT_EQ (PresetLibrary::safeName (typed), expected) << typed;
        // The file for a typed name is the cleaned name plus the extension in the user folder, so
        // an empty name gives a file named just by the extension.
        EXPECT_EQ (library.userPresetFileFor (typed), userFolder().getChildFile (expected + ".flavor"))
            << typed;
    }
}

TEST_F (PresetLibraryTest, DeletingTheCurrentPresetLoadsTheOneInItsPlace)
{
    const auto a = writePreset (userFolder().getChildFile ("a.flavor"), "0.1");
    const auto b = writePreset (userFolder().getChildFile ("b.flavor"), "0.2");
    const auto c = writePreset (userFolder().getChildFile ("c.flavor"), "0.3");
    const auto d = writePreset (userFolder().getChildFile ("d.flavor"), "0.4");
    library.rescan();
    Events events;
    library.addListener (&events);

    ASSERT_TRUE (library.load (b));
    // Deleting a preset other than the current one removes the file and leaves the current preset
    // as it was.
    library.remove (c);
    EXPECT_FALSE (c.exists());
    EXPECT_EQ (current(), b.getFullPathName());
    EXPECT_EQ (library.getPresetList().size(), 3);

    // In the middle the next one takes its place; at the end the new last one; then none.
    const std::pair<juce::File, juce::File> steps[] = { { b, d }, { d, a }, { a, {} } };
    for (const auto& [deleted, expected] : steps)
    {
        library.remove (deleted);
        EXPECT_FALSE (deleted.exists());
        // Deleting b, with c already gone, makes d current; deleting d, then last, makes a
        // current; deleting a leaves no current preset and an empty path.
        EXPECT_EQ (current(), expected == juce::File() ? juce::String() : expected.getFullPathName());
    }
    EXPECT_EQ (library.getCurrentPresetName(), "Default");
    EXPECT_FALSE (library.isModified());
    // Only the last deletion, which left nothing current, reports a clear.
    EXPECT_EQ (events.cleared, 1);

    library.remove (a);
    // Deleting a file that is already gone, or an empty File, reports no further clear.
    library.remove (juce::File());
    EXPECT_EQ (events.cleared, 1);
    library.removeListener (&events);
}

TEST_F (PresetLibraryTest, OnlyPresetsDirectlyInTheUserFolderCanBeDeleted)
{
    const auto factory = writePreset (factoryFolder().getChildFile ("F.flavor"), "0.1");
    const auto category = writePreset (factoryFolder().getChildFile ("Cat/C.flavor"), "0.1");
    const auto user = writePreset (userFolder().getChildFile ("U.flavor"), "0.1");
    const auto userSub = writePreset (userFolder().getChildFile ("Sub/S.flavor"), "0.1");

    // With nothing loaded there is nothing to delete.
    EXPECT_FALSE (library.canDeleteCurrent());
    // Only a preset directly in the user folder may be deleted: factory top-level, factory
    // category and user subfolder presets may not.
    const std::pair<juce::File, bool> cases[] = {
        { factory, false }, { category, false }, { user, true }, { userSub, false }
    };
    for (const auto& [file, deletable] : cases)
    {
        ASSERT_TRUE (library.load (file));
        EXPECT_EQ (library.canDeleteCurrent(), deletable) << file.getFullPathName();
    }

    // The product's file systems ignore case, so another spelling is the same preset.
    EXPECT_TRUE (library.isCurrent (juce::File (userSub.getFullPathName().toUpperCase())));
}

TEST_F (PresetLibraryTest, EditsMarkThePresetOnceTheLoadHasSettled)
{
    const auto file = writePreset (userFolder().getChildFile ("Soft.flavor"), "0.9");
    // Returns the state element for mix, so a test can change its value the way an edit reaches
    // the state.
    auto mixElement = [this]
    { return processor.parameters.state.getChildWithProperty ("id", TestProcessor::mix); };

    // Nobody shows the preset: edits do not count.
    ASSERT_TRUE (library.load (file));
    // Advances the fixture's clock past the settle time, so only the missing listener keeps this
    // edit from counting.
    now += PresetLibrary::loadSettleMs;
    mixElement().setProperty ("value", 0.1f, nullptr);
    EXPECT_FALSE (library.isModified());

    Events events;
    library.addListener (&events);
    ASSERT_TRUE (library.load (file));
    // The load itself reports no edit.
    EXPECT_EQ (events.edited, 0);
    // One millisecond short of the settle time, an edit is still taken as part of the load.
    now += PresetLibrary::loadSettleMs - 1;
    mixElement().setProperty ("value", 0.2f, nullptr);
    EXPECT_FALSE (library.isModified());

    // At the settle time an edit marks the preset, and a second edit does not report again, so
    // edited stays at 1.
    now += 1;
    mixElement().setProperty ("value", 0.3f, nullptr);
    mixElement().setProperty ("value", 0.4f, nullptr);
    EXPECT_TRUE (library.isModified());
    EXPECT_EQ (events.edited, 1);

    // Loading again clears the mark.
    ASSERT_TRUE (library.load (file));
    EXPECT_FALSE (library.isModified());
    library.removeListener (&events);

    EXPECT_EQ (PresetLibrary::withModifiedMark ("Soft"), "Soft*");
    // Any stars already in the name are removed before one is added at the end.
    EXPECT_EQ (PresetLibrary::withModifiedMark ("So*ft*"), "Soft*");
}
