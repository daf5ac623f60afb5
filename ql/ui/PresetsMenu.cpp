/*
 * A preset bar over a PresetLibrary: a name label and previous, random and next icons, plus a
 * popup menu opened by any click that reaches the bar. The menu is rebuilt from the library's
 * catalogue on every opening. Every chosen item, including the save and delete confirmations,
 * reaches the library through whileAlive, so a choice arriving after the bar is gone does nothing.
 * Listener callbacks from the library rewrite the label, and committing the label's editor saves
 * under the typed name.
 */
#include "ql/ui/PresetsMenu.h"

#include "ql/ui/FilmStrip.h"

namespace ql::ui
{
namespace
{
    constexpr juce::uint8 labelAlpha = 227;
    constexpr float buttonNormalOpacity = 0.85f;
    constexpr float buttonHoverOpacity = 1.0f;
    constexpr float glowRadius = 3.0f;
    const juce::Colour glowColour =
        juce::Colour (0x07, 0x94, 0xf2).withAlpha (static_cast<juce::uint8> (153));
    // Menu items take this share of the bar's height: a 50 pixel bar gives 40 pixel items.
    constexpr double itemHeightFraction = 0.8;

    // Layout at the editor's scale: fractions of the bar's height, and design pixels.
    constexpr double buttonX = 0.1;
    // In a bar 60 pixels high the icons are 27 by 18 at y 21, placed side by side from x 6, so
    // they end at 87.
    constexpr double buttonY = 0.35;
    constexpr double buttonWidth = 0.45;
    constexpr double buttonHeight = 0.3;
    constexpr float labelLeftDesign = 34.0f;
    constexpr float labelWidthReductionDesign = 48.0f;
    constexpr float labelHeightReductionDesign = 3.0f;
    constexpr float labelFontDesign = 40.0f;
} // namespace

PresetsMenu::PresetsMenu (PresetLibrary& presetLibrary, std::unique_ptr<juce::Drawable> leftArrow,
                          std::unique_ptr<juce::Drawable> dice, std::unique_ptr<juce::Drawable> rightArrow)
    : library (presetLibrary)
    , menuOptions (juce::PopupMenu::Options().withPreferredPopupDirection (
          juce::PopupMenu::Options::PopupDirection::upwards))
{
    // The menu is shown asynchronously by default, so openMenu returns before an item is picked;
    // the member can be swapped for another way of showing menus.
    showMenu = [] (juce::PopupMenu menu, juce::PopupMenu::Options options) { menu.showMenuAsync (options); };

    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (labelAlpha));
    nameLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Clicks pass through the label to the bar, which opens the menu; the name is edited only
    // through beginNaming.
    nameLabel.setInterceptsMouseClicks (false, false);
    nameLabel.setEditable (false, false, false);
    showName (library.getCurrentPresetName());
    if (library.isModified())
        presetEdited();

    const std::pair<ClickableDrawableComponent*, std::unique_ptr<juce::Drawable>*> icons[] = {
        { &previousButton, &leftArrow }, { &randomButton, &dice }, { &nextButton, &rightArrow }
    };
    for (auto& [button, icon] : icons)
    {
        button->drawable = std::move (*icon);
        button->normalOpacity = buttonNormalOpacity;
        button->hoverOpacity = buttonHoverOpacity;
    }
    previousButton.onClick = [this] { library.loadPrevious(); };
    randomButton.onClick = [this] { library.loadRandom(); };
    nextButton.onClick = [this] { library.loadNext(); };

    // This fires only when an editor commit changes the text, since showName sets the text without
    // notification.
    nameLabel.onTextChange = [this] { saveFromName(); };

    glow.setGlowProperties (glowRadius, glowColour);
    for (auto* child :
         std::initializer_list<juce::Component*> { &nameLabel, &previousButton, &randomButton, &nextButton })
    {
        child->setComponentEffect (&glow);
        addAndMakeVisible (child);
    }

    library.rescan();
    library.addListener (this);
}

PresetsMenu::~PresetsMenu()
{
    // The library keeps a pointer to this listener, so it is removed before the bar goes.
    library.removeListener (this);
}

template <typename Action>
std::function<void()> PresetsMenu::whileAlive (Action action)
{
    // The SafePointer turns null once the bar is deleted, and menu callbacks arrive later, so the
    // action is then skipped.
    return [safeThis = juce::Component::SafePointer<PresetsMenu> (this), action]
    {
        if (safeThis != nullptr)
            action (*safeThis);
    };
}

juce::PopupMenu PresetsMenu::presetItems (const juce::Array<juce::File>& files)
{
    juce::PopupMenu menu;
    // Each item is ticked when its file is the current preset; the file is captured by value for
    // the later callback.
    for (const auto& file : files)
        menu.addItem (file.getFileNameWithoutExtension(), true, library.isCurrent (file),
                      whileAlive ([file] (PresetsMenu& bar) { bar.library.load (file); }));
    return menu;
}

juce::PopupMenu PresetsMenu::createPresetMenu()
{
    // The catalogue is fetched on every opening, so the menu lists what the library finds now.
    const auto catalogue = library.rescan();
    juce::PopupMenu menu;

    if (catalogue.hasFactoryFolder)
    {
        menu = presetItems (catalogue.factoryPresets);
        if (!catalogue.factoryPresets.isEmpty())
            menu.addSeparator();
        // A category without presets is still listed, disabled.
        for (const auto& category : catalogue.categories)
            menu.addSubMenu (category.name, presetItems (category.presets), !category.presets.isEmpty());
    }

    if (catalogue.hasUserFolder)
    {
        menu.addSeparator();
        menu.addSubMenu (PresetLibrary::userCategoryName, presetItems (catalogue.userPresets),
                         !catalogue.userPresets.isEmpty());
    }

    menu.addSeparator();
    menu.addItem ("Save", whileAlive ([] (PresetsMenu& bar) { bar.beginNaming(); }));
    // The item is enabled only when the library allows deleting the current preset, and it is
    // never ticked.
    menu.addItem ("Delete", library.canDeleteCurrent(), false,
                  whileAlive ([] (PresetsMenu& bar) { bar.confirmDelete(); }));
    if (addMenuItems)
    {
        menu.addSeparator();
        addMenuItems (menu);
    }
    return menu;
}

void PresetsMenu::mouseDown (const juce::MouseEvent&)
{
    openMenu (createPresetMenu());
}

juce::PopupMenu::Options PresetsMenu::optionsForOpening()
{
    return menuOptions.withTargetComponent (this)
        .withMinimumWidth (getWidth())
        .withStandardItemHeight (static_cast<int> (getHeight() * itemHeightFraction));
}

void PresetsMenu::openMenu (juce::PopupMenu menu)
{
    menu.setLookAndFeel (&getLookAndFeel());
    showMenu (std::move (menu), optionsForOpening());
}

void PresetsMenu::beginNaming()
{
    nameLabel.showEditor();
    // When showEditor opened no editor there is nothing to focus; selecting all makes typing
    // replace the shown name.
    if (auto* editor = nameLabel.getCurrentTextEditor())
    {
        editor->grabKeyboardFocus();
        editor->selectAll();
    }
}

// The typed text stays on the label until the save completes; a cancelled overwrite leaves it.
void PresetsMenu::saveFromName()
{
    const auto typed = nameLabel.getText();
    const auto file = library.userPresetFileFor (typed);
    // A new name saves at once; an existing file asks first.
    if (!file.exists())
    {
        library.save (file);
        return;
    }

    juce::PopupMenu confirmation;
    confirmation.addSectionHeader ("Preset Already Exists: " + PresetLibrary::safeName (typed));
    confirmation.addItem ("Overwrite", whileAlive ([file] (PresetsMenu& bar) { bar.library.save (file); }));
    // Cancel does nothing, so the label keeps the typed name until the library next reports a load
    // or clear.
    confirmation.addItem ("Cancel", [] {});
    openMenu (std::move (confirmation));
}

void PresetsMenu::confirmDelete()
{
    // The path is read now, so Delete removes the preset named in the header even if another one
    // is loaded before the choice.
    const auto path = library.getCurrentPresetPath();
    juce::PopupMenu confirmation;
    confirmation.addSectionHeader ("Confirm Delete: " + juce::File (path).getFileNameWithoutExtension());
    confirmation.addItem ("Delete",
                          whileAlive ([path] (PresetsMenu& bar) { bar.library.remove (juce::File (path)); }));
    confirmation.addItem ("Cancel", [] {});
    openMenu (std::move (confirmation));
}

void PresetsMenu::showName (const juce::String& name)
{
    // The text is set without notification, so setting the name never triggers saveFromName.
    nameLabel.setText (name, juce::dontSendNotification);
}

void PresetsMenu::presetLoaded()
{
    showName (library.getCurrentPresetName());
    // Only a load notifies the owner; a clear just refreshes the name.
    if (onPresetLoaded)
        onPresetLoaded();
}

void PresetsMenu::presetCleared()
{
    showName (library.getCurrentPresetName());
}

// The mark goes on whatever the label shows, typed text included.
void PresetsMenu::presetEdited()
{
    showName (PresetLibrary::withModifiedMark (nameLabel.getText()));
}

void PresetsMenu::setBoundsScaled (juce::Rectangle<int>& bounds, float scale)
{
    const auto outer = scaleDesignBounds (bounds, scale);
    const auto h = static_cast<double> (outer.getHeight());
    const auto buttonBounds = [h] (int x)
    {
        return juce::Rectangle<int> (x, static_cast<int> (h * buttonY), static_cast<int> (h * buttonWidth),
                                     static_cast<int> (h * buttonHeight));
    };
    previousButton.setBounds (buttonBounds (static_cast<int> (h * buttonX)));
    randomButton.setBounds (buttonBounds (previousButton.getRight()));
    nextButton.setBounds (buttonBounds (randomButton.getRight()));

    const auto hf = static_cast<float> (outer.getHeight());
    // The label starts after the icons: at scale 1 in a 400 by 60 bar it sits at x 94, 292 wide
    // and 57 high, ending 14 pixels short of the right edge.
    nameLabel.setBounds (
        static_cast<int> (scale * labelLeftDesign + hf), 0,
        static_cast<int> (static_cast<float> (outer.getWidth()) - scale * labelWidthReductionDesign - hf),
        static_cast<int> (hf - scale * labelHeightReductionDesign));
    nameLabel.setFont (juce::FontOptions (scale * labelFontDesign, juce::Font::bold));
    setBounds (outer);
    bounds = getBounds();
}
} // namespace ql::ui
