#include "ql/ui/PresetsMenu.h"
#include "tests/ql/support/PresetFixture.h"
#include "tests/support/ParameterHelpers.h"

#include <gtest/gtest.h>

namespace
{
using ql::PresetLibrary;
using ql::test::TestProcessor;
using ql::ui::PresetsMenu;

class PresetBar : public testing::Test, protected ql::test::PresetFixture
{
protected:
    void SetUp() override { bar = makeBar(); }

    std::unique_ptr<PresetsMenu> makeBar()
    {
        auto made = std::make_unique<PresetsMenu> (library, nullptr, nullptr, nullptr);
        made->showMenu = [this] (juce::PopupMenu menu, juce::PopupMenu::Options)
        { shown.push_back (std::move (menu)); };
        made->onPresetLoaded = [this] { ++loads; };
        return made;
    }

    juce::File factoryFolder() const { return library.getPresetFolder (false); }
    juce::File userFolder() const { return library.getPresetFolder (true); }

    // One line per item: text, then " >" for a sub-menu, " [x]" when ticked, " (off)" when
    // disabled; "-" for a separator and "# text" for a section header.
    static std::vector<std::string> describe (const juce::PopupMenu& menu)
    {
        std::vector<std::string> lines;
        for (juce::PopupMenu::MenuItemIterator it { menu }; it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
            {
                lines.emplace_back ("-");
                continue;
            }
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
        bar->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f,
                                          0.0f, 0.0f, 0.0f, 0.0f, bar.get(), bar.get(), juce::Time(), {},
                                          juce::Time(), 1, false));
        return shown.back();
    }

    juce::String current() const { return library.getCurrentPresetPath(); }

    std::vector<juce::PopupMenu> shown;
    int loads = 0;
    std::unique_ptr<PresetsMenu> bar;
};
} // namespace

TEST_F (PresetBar, MenuListsFactoryPresetsCategoriesAndUserPresets)
{
    writePreset (factoryFolder().getChildFile ("b.flavor"), "0.2");
    writePreset (factoryFolder().getChildFile ("A.flavor"), "0.1");
    writePreset (factoryFolder().getChildFile ("Clouds/Dense.flavor"), "0.3");
    factoryFolder().getChildFile ("Empty").createDirectory();
    const auto mine = writePreset (userFolder().getChildFile ("Mine.flavor"), "0.4");
    ASSERT_TRUE (library.load (mine));

    const std::vector<std::string> expected { "A", "b",      "-", "Clouds >", "Empty > (off)",
                                              "-", "User >", "-", "Save",     "Delete" };
    const auto menu = openMenu();
    EXPECT_EQ (describe (menu), expected);

    for (juce::PopupMenu::MenuItemIterator it { menu }; it.next();)
    {
        if (it.getItem().text == "User")
        {
            ASSERT_NE (it.getItem().subMenu, nullptr);
            EXPECT_EQ (describe (*it.getItem().subMenu), std::vector<std::string> { "Mine [x]" });
        }
    }

    pick (menu, "Dense");
    EXPECT_EQ (bar->getDisplayedName(), "Dense");
    EXPECT_FLOAT_EQ (processor.valueOf (TestProcessor::mix), 0.3f);
    EXPECT_EQ (describe (openMenu()).back(), "Delete (off)");
}

TEST_F (PresetBar, WithoutPresetsTheMenuOffersOnlySaving)
{
    const std::vector<std::string> expected { "User > (off)", "-", "Save", "Delete (off)" };
    EXPECT_EQ (describe (openMenu()), expected);
    EXPECT_EQ (bar->getDisplayedName(), "Default");
}

TEST_F (PresetBar, EveryButtonLoadsTheOnlyPresetAndClearsTheDelays)
{
    const auto only = writePreset (userFolder().getChildFile ("Only.flavor"), "0.5");
    bar = makeBar();
    for (auto* button : { &bar->getPreviousButton(), &bar->getRandomButton(), &bar->getNextButton() })
        button->onClick();
    EXPECT_EQ (current(), only.getFullPathName());
    EXPECT_EQ (bar->getDisplayedName(), "Only");
    EXPECT_EQ (loads, 3);
}

TEST_F (PresetBar, NamingSavesUnderTheFilteredNameAndAsksBeforeOverwriting)
{
    nimbra::test::setParameter (processor.parameters, TestProcessor::mix, 0.77f);
    bar->getNameLabel().setText (juce::String::fromUTF8 ("  Big Cloud*# \xc3\xa9 "),
                                 juce::sendNotificationSync);
    const auto saved = userFolder().getChildFile ("Big Cloud.flavor");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (current(), saved.getFullPathName());
    EXPECT_EQ (bar->getDisplayedName(), "Big Cloud");
    EXPECT_EQ (loads, 1);

    const auto keep = writePreset (userFolder().getChildFile ("Keep.flavor"), "0.1");
    bar->getNameLabel().setText ("Keep*", juce::sendNotificationSync);
    ASSERT_EQ (shown.size(), 1u);
    const std::vector<std::string> expected { "# Preset Already Exists: Keep", "Overwrite", "Cancel" };
    EXPECT_EQ (describe (shown.back()), expected);

    pick (shown.back(), "Cancel");
    EXPECT_EQ (bar->getDisplayedName(), "Keep*");
    EXPECT_EQ (current(), saved.getFullPathName());

    pick (shown.back(), "Overwrite");
    EXPECT_EQ (current(), keep.getFullPathName());
    EXPECT_EQ (bar->getDisplayedName(), "Keep");
    const auto written =
        juce::parseXML (keep)->getChildByAttribute ("id", TestProcessor::mix)->getDoubleAttribute ("value");
    EXPECT_FLOAT_EQ (static_cast<float> (written), 0.77f);
}

TEST_F (PresetBar, DeletingAsksAndThenShowsThePresetInItsPlace)
{
    const auto a = writePreset (userFolder().getChildFile ("a.flavor"), "0.1");
    const auto b = writePreset (userFolder().getChildFile ("b.flavor"), "0.2");
    bar = makeBar();
    ASSERT_TRUE (library.load (a));

    bar->confirmDelete();
    const std::vector<std::string> expected { "# Confirm Delete: a", "Delete", "Cancel" };
    EXPECT_EQ (describe (shown.back()), expected);
    pick (shown.back(), "Cancel");
    EXPECT_TRUE (a.exists());

    pick (shown.back(), "Delete");
    EXPECT_FALSE (a.exists());
    EXPECT_EQ (bar->getDisplayedName(), "b");

    bar->confirmDelete();
    pick (shown.back(), "Delete");
    EXPECT_EQ (bar->getDisplayedName(), "Default");
}

TEST_F (PresetBar, TheNameCarriesTheMarkOnceTheParametersAreEdited)
{
    const auto file = writePreset (userFolder().getChildFile ("Soft.flavor"), "0.9");
    ASSERT_TRUE (library.load (file));
    auto mixElement = processor.parameters.state.getChildWithProperty ("id", TestProcessor::mix);
    mixElement.setProperty ("value", 0.2f, nullptr);
    EXPECT_EQ (bar->getDisplayedName(), "Soft");

    now += PresetLibrary::loadSettleMs;
    mixElement.setProperty ("value", 0.3f, nullptr);
    EXPECT_EQ (bar->getDisplayedName(), "Soft*");

    // The mark belongs to the library: a new bar (a reopened editor) shows it too.
    bar = makeBar();
    EXPECT_EQ (bar->getDisplayedName(), "Soft*");
    bar->getRandomButton().onClick();
    EXPECT_EQ (bar->getDisplayedName(), "Soft");
}

TEST_F (PresetBar, MenuActionsOutlivingTheBarDoNothing)
{
    const auto preset = writePreset (userFolder().getChildFile ("Late.flavor"), "0.3");
    const auto menu = openMenu();
    bar.reset();
    pick (menu, "Late");
    pick (menu, "Save");
    EXPECT_TRUE (current().isEmpty());
    EXPECT_TRUE (preset.exists());
}
