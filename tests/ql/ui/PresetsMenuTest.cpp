/*
 * Tests the preset bar against a real processor. Each test points the shared data folder at the
 * test home, wipes the factory and user preset folders, and builds a fresh bar before writing
 * preset XML files and driving it. The bar's showMenu hook is replaced so menus are captured in
 * shown instead of popping up, and onPresetLoaded counts loads. describe flattens a captured menu
 * into comparable strings, and pick runs an item's action by its text. Results are read back from
 * the processor's currentPresetPath, its presetModified flag and its parameter tree, which outlive
 * any one bar.
 */
#include "ql/ui/PresetsMenu.h"
#include "plugin/NimbraAudioProcessor.h"
#include "plugin/ParameterIds.h"
#include "tests/support/HostileXml.h"
#include "tests/support/ParameterHelpers.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#if !JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace
{
namespace id = ParameterIds;
using ql::ui::PresetsMenu;

class PresetBar : public testing::Test
{
protected:
    void SetUp() override
    {
        // The shared folder is set before clearFolders and makeBar so that factoryFolder and the
        // bar both resolve under the test home. TearDown resets it to an empty File, so later
        // tests see no redirection.
        PresetsMenu::setSharedDataFolder (shared);
        // Both folders are wiped before the bar is built, because presets left by an earlier test
        // would otherwise appear in its menu and list.
        clearFolders();
        bar = makeBar();
    }

    void TearDown() override
    {
        // The bar is destroyed first, because its callbacks capture this fixture, and only then
        // are the folders removed.
        bar.reset();
        clearFolders();
        PresetsMenu::setSharedDataFolder ({});
    }

    void clearFolders()
    {
        shared.deleteRecursively();
        userFolder().deleteRecursively();
    }

    std::unique_ptr<PresetsMenu> makeBar()
    {
        // The bar is handed pointers into the processor's currentPresetPath and presetModified
        // rather than copies. This is why a second bar built later shows the same name and the
        // same edit mark.
        auto made =
            std::make_unique<PresetsMenu> (processor, nullptr, nullptr, nullptr, &processor.currentPresetPath,
                                           &processor.presetModified, "Nimbra");
        // Each menu is stored rather than shown, so a test can inspect shown.back() straight after
        // the call that produced it; the options are ignored.
        made->showMenu = [this] (juce::PopupMenu menu, juce::PopupMenu::Options)
        { shown.push_back (std::move (menu)); };
        made->onPresetLoaded = [this] { ++loads; };
        return made;
    }

    // Factory presets sit under the redirected shared folder, while user presets sit under the
    // real per-user application data directory at the same relative path.
    juce::File factoryFolder() const { return shared.getChildFile ("QuillfenLabs/Nimbra/Presets"); }

    static juce::File userFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("QuillfenLabs/Nimbra/Presets");
    }

    // A preset file with Density set to the given value.
    static juce::File writePreset (const juce::File& file, float density)
    {
        // createDirectory also makes any missing parents, so nested category files such as
        // Clouds/Dense.flavor can be written directly.
        file.getParentDirectory().createDirectory();
        // This is a Parameters root whose PARAM children carry id and value; a file with a State
        // root is rejected in a later test.
        juce::XmlElement parameters ("Parameters");
        auto* param = parameters.createNewChildElement ("PARAM");
        param->setAttribute ("id", id::density);
        param->setAttribute ("value", density);
        EXPECT_TRUE (parameters.writeTo (file));
        return file;
    }

    // The raw parameter value is the unnormalised one, so tests compare it against the written
    // number, such as 99, and not a 0 to 1 fraction.
    float density() const { return processor.parameters.getRawParameterValue (id::density)->load(); }

    // One line per item: text, then " >" for a sub-menu, " [x]" when ticked, " (off)" when
    // disabled; "-" for a separator and "# text" for a section header.
    static std::vector<std::string> describe (const juce::PopupMenu& menu)
    {
        std::vector<std::string> lines;
        // The iterator is not recursive here, so each sub-menu contributes a single "name >" line
        // and its contents are not listed.
        for (juce::PopupMenu::MenuItemIterator it { menu }; it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
            {
                lines.emplace_back ("-");
                continue;
            }
            // For example, an empty disabled category becomes "Empty > (off)", and a ticked plain
            // item becomes "A [x]".
            auto line = (item.isSectionHeader ? "# " : "") + item.text.toStdString();
            line += item.subMenu != nullptr ? " >" : "";
            line += item.isTicked ? " [x]" : "";
            line += item.isEnabled ? "" : " (off)";
            lines.push_back (line);
        }
        return lines;
    }

    static void pick (const juce::PopupMenu& menu, const juce::String& text)
    {
        // This search walks into sub-menus and skips items with no action, such as section
        // headers. Only the first match runs, and a missing item fails the test without stopping
        // it.
        for (juce::PopupMenu::MenuItemIterator it { menu, true }; it.next();)
            if (it.getItem().text == text && it.getItem().action)
            {
                it.getItem().action();
                return;
            }
        ADD_FAILURE() << "no item " << text;
    }

    juce::PopupMenu openMenu()
    {
        // A synthetic single click on the bar opens its menu, which arrives through showMenu; the
        // last captured menu is therefore the one just opened.
        bar->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f,
                                          0.0f, 0.0f, 0.0f, 0.0f, bar.get(), bar.get(), juce::Time(), {},
                                          juce::Time(), 1, false));
        return shown.back();
    }

    juce::String current() const { return processor.currentPresetPath; }

    // Everything the fixture writes under shared lives inside the test environment's home.
    const juce::File shared { nimbra::test::TestEnvironment::home().getChildFile ("shared-data") };
    NimbraAudioProcessor processor;
    std::vector<juce::PopupMenu> shown;
    int loads = 0;
    std::unique_ptr<PresetsMenu> bar;
};
} // namespace

TEST_F (PresetBar, MenuListsFactoryPresetsCategoriesAndUserPresetsInOrder)
{
    // The files are written unsorted and in mixed case. The expected order puts A before b, a
    // subfolder becomes a category sub-menu that is disabled when empty, notes.txt is left out,
    // and user presets go under User.
    writePreset (factoryFolder().getChildFile ("b.flavor"), 2);
    writePreset (factoryFolder().getChildFile ("A.flavor"), 1);
    writePreset (factoryFolder().getChildFile ("Clouds/Dense.flavor"), 3);
    factoryFolder().getChildFile ("Empty").createDirectory();
    writePreset (factoryFolder().getChildFile ("notes.txt"), 0);
    writePreset (userFolder().getChildFile ("Mine.flavor"), 4);

    const auto menu = openMenu();
    const std::vector<std::string> expected { "A", "b",      "-", "Clouds >", "Empty > (off)",
                                              "-", "User >", "-", "Save",     "Delete (off)" };
    EXPECT_EQ (describe (menu), expected);

    // The flat list that the arrows use holds the root factory presets, then the category presets,
    // then the user presets: A, b, Dense, Mine.
    const auto& list = bar->getPresetList();
    ASSERT_EQ (list.size(), 4);
    EXPECT_EQ (list[2].getFileName(), "Dense.flavor");
    EXPECT_EQ (list[3].getFileName(), "Mine.flavor");
}

TEST_F (PresetBar, WithoutPresetsOnlySaveIsOfferedAndTheButtonsDoNothing)
{
    // With no presets, even the User sub-menu is disabled. The arrows then set no path, count no
    // load, and leave the name at Default.
    const std::vector<std::string> expected { "User > (off)", "-", "Save", "Delete (off)" };
    EXPECT_EQ (describe (openMenu()), expected);

    bar->loadPrevious();
    bar->loadNext();
    bar->loadRandom();
    EXPECT_EQ (loads, 0);
    EXPECT_EQ (bar->getDisplayedName(), "Default");
    EXPECT_TRUE (current().isEmpty());
}

TEST_F (PresetBar, ArrowsWrapAroundAndStartFromTheEnds)
{
    // The list is 1, 2, 3. With no current path, previous starts at the first entry and next
    // starts at the last. From an end, an arrow wraps around, and from the middle it steps by one.
    const auto one = writePreset (userFolder().getChildFile ("1.flavor"), 11);
    const auto two = writePreset (userFolder().getChildFile ("2.flavor"), 22);
    const auto three = writePreset (userFolder().getChildFile ("3.flavor"), 33);
    bar->refreshPresetList();

    struct Case
    {
        juce::String from;
        bool next;
        juce::File expected;
    };
    const Case cases[] = {
        { {}, false, one },
        { {}, true, three },
        { one.getFullPathName(), false, three },
        { three.getFullPathName(), true, one },
        { two.getFullPathName(), false, one },
        { two.getFullPathName(), true, three },
    };
    for (const auto& c : cases)
    {
        processor.currentPresetPath = c.from;
        c.next ? bar->loadNext() : bar->loadPrevious();
        EXPECT_EQ (current(), c.expected.getFullPathName()) << c.from << (c.next ? " next" : " previous");
    }
    // The last case loaded 3.flavor, so Density is 33 and the displayed name is the file name
    // without its extension.
    EXPECT_EQ (density(), 33.0f);
    EXPECT_EQ (bar->getDisplayedName(), "3");

    // The random pick is only checked to land on a listed file, because which file it picks is not
    // fixed.
    bar->loadRandom();
    EXPECT_TRUE (bar->getPresetList().contains (juce::File (current())));
}

TEST_F (PresetBar, OnePresetIsWhatEveryButtonLoads)
{
    const auto only = writePreset (userFolder().getChildFile ("Only.flavor"), 5);
    bar->refreshPresetList();
    // The path is cleared before every click, yet each button still loads the single preset; each
    // click counts as a load, three in all.
    for (auto* button : { &bar->getPreviousButton(), &bar->getRandomButton(), &bar->getNextButton() })
    {
        processor.currentPresetPath.clear();
        button->onClick();
        EXPECT_EQ (current(), only.getFullPathName());
    }
    EXPECT_EQ (loads, 3);
}

TEST_F (PresetBar, SavingFiltersTheNameWritesTheTreeAndReloadsIt)
{
    nimbra::test::setParameter (processor.parameters, id::density, 77.0f);
    // Committing the label text synchronously triggers the save. The padded name becomes "Big
    // Cloud": the outer spaces, the * and # and everything after them are dropped.
    bar->getNameLabel().setText (juce::String::fromUTF8 ("  Big Cloud*# \xc3\xa9 "),
                                 juce::sendNotificationSync);

    const auto file = userFolder().getChildFile ("Big Cloud.flavor");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (current(), file.getFullPathName());
    EXPECT_EQ (bar->getDisplayedName(), "Big Cloud");
    // A save leaves the new file current and unmodified, and counts as one load because the file
    // is loaded back after writing.
    EXPECT_FALSE (processor.presetModified);
    EXPECT_EQ (loads, 1);

    const auto text = file.loadFileAsString();
    // The saved file opens with a UTF-8 XML declaration followed by CRLF, and holds one PARAM
    // child per parameter.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    const auto saved = juce::parseXML (text);
    ASSERT_NE (saved, nullptr);
    EXPECT_TRUE (saved->hasTagName ("Parameters"));
    EXPECT_EQ (saved->getNumChildElements(), ParameterIds::numParameters);
    EXPECT_EQ (saved->getChildByAttribute ("id", id::density)->getDoubleAttribute ("value"), 77.0);
}

TEST_F (PresetBar, SavingOverAnExistingPresetAsksFirst)
{
    const auto file = writePreset (userFolder().getChildFile ("Keep.flavor"), 9);
    const auto created = file.getCreationTime();
    nimbra::test::setParameter (processor.parameters, id::density, 50.0f);

    // The name collides with Keep.flavor, so a confirmation menu appears instead of a save.
    bar->getNameLabel().setText ("Keep", juce::sendNotificationSync);
    ASSERT_EQ (shown.size(), 1u);
    const std::vector<std::string> expected { "# Preset Already Exists: Keep", "Overwrite", "Cancel" };
    EXPECT_EQ (describe (shown.back()), expected);

    // Cancel keeps 9 on disk and sets no path. Picking Overwrite from the same captured menu then
    // writes 50 in place, and the file keeps its creation time.
    pick (shown.back(), "Cancel");
    EXPECT_TRUE (current().isEmpty());
    EXPECT_EQ (juce::parseXML (file)->getChildByAttribute ("id", id::density)->getDoubleAttribute ("value"),
               9.0);

    pick (shown.back(), "Overwrite");
    EXPECT_EQ (current(), file.getFullPathName());
    EXPECT_EQ (juce::parseXML (file)->getChildByAttribute ("id", id::density)->getDoubleAttribute ("value"),
               50.0);
    EXPECT_EQ (file.getCreationTime(), created);
}

TEST_F (PresetBar, ChangesCountAsEditsOnlyOnceTheLoadHasSettled)
{
    const auto file = writePreset (userFolder().getChildFile ("Soft.flavor"), 99);
    bar->loadPreset (file);
    EXPECT_EQ (density(), 99.0f);
    EXPECT_EQ (bar->getDisplayedName(), "Soft");

    // A parameter change made right after a load is not counted as an edit until timerCallback has
    // run once. After that, the change sets presetModified and adds * to the name.
    auto param = processor.parameters.state.getChildWithProperty ("id", id::pan);
    param.setProperty ("value", 0.2f, nullptr);
    EXPECT_FALSE (processor.presetModified);
    EXPECT_EQ (bar->getDisplayedName(), "Soft");

    bar->timerCallback();
    param.setProperty ("value", 0.3f, nullptr);
    param.setProperty ("value", 0.4f, nullptr);
    EXPECT_TRUE (processor.presetModified);
    EXPECT_EQ (bar->getDisplayedName(), "Soft*");

    // The path and the mark belong to the processor: a new bar (a reopened editor) shows both.
    bar = makeBar();
    EXPECT_EQ (bar->getDisplayedName(), "Soft*");
    // Reloading the same file clears the mark again.
    bar->loadPreset (file);
    EXPECT_EQ (bar->getDisplayedName(), "Soft");
    EXPECT_FALSE (processor.presetModified);
}

TEST_F (PresetBar, DeleteIsOfferedForUserPresetsOnlyAndLoadsTheNeighbour)
{
    const auto factory = writePreset (factoryFolder().getChildFile ("Factory.flavor"), 1);
    const auto a = writePreset (userFolder().getChildFile ("a.flavor"), 2);
    const auto b = writePreset (userFolder().getChildFile ("b.flavor"), 3);
    const auto c = writePreset (userFolder().getChildFile ("c.flavor"), 4);
    bar->refreshPresetList();

    // The Delete item is the menu's last line. It is off for a factory preset and on for a user
    // preset whose folder path differs only in case.
    const auto deleteItem = [this] { return describe (openMenu()).back(); };
    processor.currentPresetPath = factory.getFullPathName();
    EXPECT_EQ (deleteItem(), "Delete (off)");
    processor.currentPresetPath = userFolder().getFullPathName().toUpperCase() + "/b.flavor";
    EXPECT_EQ (deleteItem(), "Delete");

    processor.currentPresetPath = b.getFullPathName();
    // Deleting b leaves its neighbour c current, and deleting c then leaves a current.
    bar->confirmDelete();
    const std::vector<std::string> expected { "# Confirm Delete: b", "Delete", "Cancel" };
    EXPECT_EQ (describe (shown.back()), expected);
    pick (shown.back(), "Delete");
    EXPECT_FALSE (b.exists());
    EXPECT_EQ (current(), c.getFullPathName());

    bar->deletePreset (c);
    EXPECT_EQ (current(), a.getFullPathName());

    // Once a and the factory preset are deleted, no path remains and the name falls back to
    // Default. A second delete of the already-missing a is then attempted.
    bar->deletePreset (a);
    bar->deletePreset (factory);
    EXPECT_TRUE (current().isEmpty());
    EXPECT_EQ (bar->getDisplayedName(), "Default");
    bar->deletePreset (a);
}

TEST_F (PresetBar, FilesThatAreNotPresetsLeaveTheParametersAlone)
{
    const auto notXml = userFolder().getChildFile ("Broken.flavor");
    notXml.getParentDirectory().createDirectory();
    // A truncated XML file and a file with a State root are both refused: Density keeps 40, no
    // path is set and no load is counted.
    ASSERT_TRUE (notXml.replaceWithText ("<Parameters><PARAM id="));
    const auto wrongRoot = userFolder().getChildFile ("State.flavor");
    ASSERT_TRUE (wrongRoot.replaceWithText ("<State><PARAM id=\"Density\" value=\"3\"/></State>"));
    nimbra::test::setParameter (processor.parameters, id::density, 40.0f);

    for (const auto& file : { notXml, wrongRoot })
    {
        bar->loadPreset (file);
        EXPECT_EQ (density(), 40.0f);
        EXPECT_TRUE (current().isEmpty());
    }
    EXPECT_EQ (loads, 0);
}

// Presets come from forums and mail: a hostile one must leave the parameters as they were,
// without a crash, a wait or a read of more than a preset can hold.
TEST_F (PresetBar, HostilePresetFilesLeaveTheParametersAloneQuickly)
{
    nimbra::test::setParameter (processor.parameters, id::density, 40.0f);
    userFolder().createDirectory();

    std::vector<std::pair<std::string, juce::File>> hostile;
    int index = 0;
    // Each hostile document from the support set becomes its own user preset, paired with its
    // description for the trace.
    for (const auto& document : nimbra::test::HostileXml::documents ("Parameters"))
    {
        const auto file = userFolder().getChildFile ("Hostile" + juce::String (index++) + ".flavor");
        ASSERT_TRUE (file.replaceWithData (document.bytes.data(), document.bytes.size()));
        hostile.emplace_back (document.description, file);
    }
    // Hundreds of megabytes on disk (sparse, so the test writes next to nothing).
    constexpr std::uintmax_t hugeBytes = 300u << 20;
    // 300 << 20 bytes is 300 MiB; resize_file extends the empty file, so its contents read back as
    // zeros.
    const auto huge = userFolder().getChildFile ("Huge.flavor");
    ASSERT_TRUE (huge.create());
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), hugeBytes);
    hostile.emplace_back ("a file of hundreds of megabytes", huge);
#if JUCE_LINUX
    // Opening a named pipe for reading blocks while no writer has it open, so a loader that opened
    // it naively would wait.
    const auto pipe = userFolder().getChildFile ("Pipe.flavor");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    hostile.emplace_back ("a pipe", pipe);
#endif

    for (const auto& [description, file] : hostile)
    {
        SCOPED_TRACE (description);
        const auto start = std::chrono::steady_clock::now();
        bar->loadPreset (file);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        // Each load must finish within the time the support code allows for 1 << 20 bytes of
        // input, hostile or huge.
        EXPECT_LT (seconds, nimbra::test::HostileXml::secondsAllowedFor (1 << 20));
        EXPECT_EQ (density(), 40.0f);
        EXPECT_TRUE (current().isEmpty());
    }
    EXPECT_EQ (loads, 0);
}

TEST_F (PresetBar, CurrentPresetMatchesWhateverTheCaseOfItsPath)
{
    const auto file = writePreset (userFolder().getChildFile ("Mixed.flavor"), 8);
    // Only the case of the file name differs from the real file. The matching item must still be
    // ticked, and a recursive walk is needed because it sits inside the User sub-menu.
    processor.currentPresetPath = file.getParentDirectory().getFullPathName() + "/MIXED.FLAVOR";
    const auto menu = openMenu();
    bool ticked = false;
    for (juce::PopupMenu::MenuItemIterator it { menu, true }; it.next();)
        ticked = ticked || (it.getItem().text == "Mixed" && it.getItem().isTicked);
    EXPECT_TRUE (ticked);
}
