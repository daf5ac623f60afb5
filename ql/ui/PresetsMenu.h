#pragma once

#include "ql/audio/AudioProcessorStateHolder.h"
#include "ql/ui/ClickableDrawableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ql::ui
{
// The preset bar: previous, random and next buttons and the current preset's name, which
// opens the preset menu (factory presets with their category sub-menus, the user's presets,
// "Save" and "Delete"). Presets are ".flavor" files holding the parameter tree; the bar marks
// the name with "*" once the parameters change after a load or save.
//
// The current preset's path and the modified flag belong to the processor, so they outlive
// the editor; the bar only points at them. Message thread only.
class PresetsMenu : public juce::Component, public juce::ValueTree::Listener, public juce::Timer
{
public:
    PresetsMenu (AudioProcessorStateHolder& holder, std::unique_ptr<juce::Drawable> leftArrow,
                 std::unique_ptr<juce::Drawable> dice, std::unique_ptr<juce::Drawable> rightArrow,
                 juce::String* currentPresetPath, bool* presetModified, juce::String productName);
    ~PresetsMenu() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void timerCallback() override;

    void setBoundsScaled (juce::Rectangle<int>& bounds, float scale);

    // Run after every load, including the reload that ends a save.
    std::function<void()> onPresetLoaded;

    juce::File getPresetFolder (bool user) const;
    juce::PopupMenu createPresetMenu (const juce::File& factoryFolder, const juce::File& userFolder);
    void refreshPresetList();
    void savePreset (const juce::File& file);
    void loadPreset (const juce::File& file);
    void deletePreset (const juce::File& file);
    void saveFromName();
    void confirmDelete();
    void beginNaming();
    void loadPrevious();
    void loadNext();
    void loadRandom();

    const juce::Array<juce::File>& getPresetList() const noexcept { return presetList; }
    juce::String getDisplayedName() const { return nameLabel.getText(); }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    ClickableDrawableComponent& getPreviousButton() noexcept { return previousButton; }
    ClickableDrawableComponent& getRandomButton() noexcept { return randomButton; }
    ClickableDrawableComponent& getNextButton() noexcept { return nextButton; }

    // Replaces the machine-wide data folder (the factory presets' root) for this process; an
    // empty file restores the system's. Tests use it to stay out of the machine's folders.
    static void setSharedDataFolder (const juce::File& folder);

    // How menus are put on screen; tests replace it to inspect and pick items.
    std::function<void (juce::PopupMenu, juce::PopupMenu::Options)> showMenu;

    static constexpr const char* defaultName = "Default";
    static constexpr const char* fileExtension = ".flavor";
    static constexpr int markArmingDelayMs = 500;

private:
    bool addPresetItems (const juce::File& folder, juce::PopupMenu& menu);
    juce::PopupMenu createFolderMenu (const juce::File& folder);
    juce::PopupMenu::Options optionsForOpening();
    void openMenu (juce::PopupMenu menu);
    int indexOfCurrent() const;
    bool isCurrent (const juce::File& file) const;
    void applyModifiedMark();
    void showPresetName (const juce::File& file);

    AudioProcessorStateHolder& stateHolder;
    const juce::String productName;
    juce::Label nameLabel;
    juce::String* const currentPresetPath;
    juce::Array<juce::File> presetList;
    ClickableDrawableComponent previousButton;
    ClickableDrawableComponent randomButton;
    ClickableDrawableComponent nextButton;
    juce::GlowEffect glow;
    juce::PopupMenu::Options menuOptions;
    bool markArmed = true;
    bool* const presetModified;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsMenu)
};
} // namespace ql::ui
