#pragma once

#include "ql/presets/PresetLibrary.h"
#include "ql/ui/ClickableDrawableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ql::ui
{
// The preset bar: previous, random and next buttons and the current preset's name, which
// opens the preset menu (factory presets with their category sub-menus, the user's presets,
// "Save" and "Delete"). The name carries "*" once the parameters change after a load or save.
//
// The presets themselves, the current one and its modified mark belong to the processor's
// preset library, which outlives the editor; the bar shows them and asks the questions.
// Message thread only.
class PresetsMenu : public juce::Component, private PresetLibrary::Listener
{
public:
    PresetsMenu (PresetLibrary& library, std::unique_ptr<juce::Drawable> leftArrow,
                 std::unique_ptr<juce::Drawable> dice, std::unique_ptr<juce::Drawable> rightArrow);
    ~PresetsMenu() override;

    void mouseDown (const juce::MouseEvent& event) override;

    // Places the bar at its design rectangle for the editor's scale; the rectangle becomes the
    // bar's bounds.
    void setBoundsScaled (juce::Rectangle<int>& bounds, float scale);

    // Run after every load, including the reload that ends a save.
    std::function<void()> onPresetLoaded;
    // Adds the product's own items at the end of the preset menu, after a separator.
    std::function<void (juce::PopupMenu&)> addMenuItems;

    // Rescans the folders and builds the menu the name area opens.
    juce::PopupMenu createPresetMenu();
    void beginNaming();
    void saveFromName();
    void confirmDelete();

    juce::String getDisplayedName() const { return nameLabel.getText(); }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    ClickableDrawableComponent& getPreviousButton() noexcept { return previousButton; }
    ClickableDrawableComponent& getRandomButton() noexcept { return randomButton; }
    ClickableDrawableComponent& getNextButton() noexcept { return nextButton; }

    // How menus are put on screen; tests replace it to inspect and pick items.
    std::function<void (juce::PopupMenu, juce::PopupMenu::Options)> showMenu;

private:
    void presetLoaded() override;
    void presetCleared() override;
    void presetEdited() override;

    juce::PopupMenu presetItems (const juce::Array<juce::File>& files);
    juce::PopupMenu::Options optionsForOpening();
    void openMenu (juce::PopupMenu menu);
    void showName (const juce::String& name);

    // Menu actions may run after the bar is gone (the editor closed meanwhile).
    template <typename Action>
    std::function<void()> whileAlive (Action action);

    PresetLibrary& library;
    juce::Label nameLabel;
    ClickableDrawableComponent previousButton;
    ClickableDrawableComponent randomButton;
    ClickableDrawableComponent nextButton;
    juce::GlowEffect glow;
    juce::PopupMenu::Options menuOptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsMenu)
};
} // namespace ql::ui
