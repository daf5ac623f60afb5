#include "ql/ui/PresetsMenu.h"

#include "ql/ui/FilmStrip.h"
#include "ql/xml/XmlReader.h"

#include "NimbraIdentity.h"

#include <random>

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
    constexpr double itemHeightFraction = 0.8;
    constexpr const char* allowedNameCharacters =
        "1234567890qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM_- ";
    constexpr const char* modifiedMark = "*";

    // Layout of the bar at the editor's scale: fractions of the bar's height, and design pixels.
    constexpr double buttonX = 0.1;
    constexpr double buttonY = 0.35;
    constexpr double buttonWidth = 0.45;
    constexpr double buttonHeight = 0.3;
    constexpr float labelLeftDesign = 34.0f;
    constexpr float labelWidthReductionDesign = 48.0f;
    constexpr float labelHeightReductionDesign = 3.0f;
    constexpr float labelFontDesign = 40.0f;
    // Layout without a scale: a padded row of square buttons.
    constexpr double padFraction = 0.1;
    constexpr double squareFraction = 0.8;
    constexpr int padsBetweenButtons = 3;
    constexpr float unscaledFontFraction = 0.9f;

    juce::File& sharedDataFolderOverride()
    {
        static juce::File folder;
        return folder;
    }

    bool samePath (const juce::File& a, const juce::String& path)
    {
        return a.getFullPathName().equalsIgnoreCase (path);
    }

    juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToFind,
                                            const juce::String& pattern)
    {
        auto children = folder.findChildFiles (whatToFind, false, pattern);
        if (children.size() > 1)
            std::sort (children.begin(), children.end(),
                       [] (const juce::File& a, const juce::File& b)
                       { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });
        return children;
    }
} // namespace

PresetsMenu::PresetsMenu (AudioProcessorStateHolder& holder, std::unique_ptr<juce::Drawable> leftArrow,
                          std::unique_ptr<juce::Drawable> dice, std::unique_ptr<juce::Drawable> rightArrow,
                          juce::String* currentPath, bool* modified, juce::String product)
    : stateHolder (holder)
    , productName (std::move (product))
    , currentPresetPath (currentPath)
    , menuOptions (juce::PopupMenu::Options().withPreferredPopupDirection (
          juce::PopupMenu::Options::PopupDirection::upwards))
    , presetModified (modified)
{
    showMenu = [] (juce::PopupMenu menu, juce::PopupMenu::Options options) { menu.showMenuAsync (options); };

    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (labelAlpha));
    nameLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    nameLabel.setInterceptsMouseClicks (false, false);
    nameLabel.setEditable (false, false, false);

    const juce::File current { currentPresetPath->isNotEmpty() &&
                                       juce::File::isAbsolutePath (*currentPresetPath)
                                   ? *currentPresetPath
                                   : juce::String() };
    nameLabel.setText (current.existsAsFile() ? current.getFileNameWithoutExtension() : defaultName,
                       juce::dontSendNotification);
    if (*presetModified)
        applyModifiedMark();

    const std::pair<ClickableDrawableComponent*, std::unique_ptr<juce::Drawable>*> icons[] = {
        { &previousButton, &leftArrow }, { &randomButton, &dice }, { &nextButton, &rightArrow }
    };
    for (auto& [button, icon] : icons)
    {
        button->drawable = std::move (*icon);
        button->normalOpacity = buttonNormalOpacity;
        button->hoverOpacity = buttonHoverOpacity;
    }
    previousButton.onClick = [this] { loadPrevious(); };
    randomButton.onClick = [this] { loadRandom(); };
    nextButton.onClick = [this] { loadNext(); };

    nameLabel.onTextChange = [this] { saveFromName(); };

    glow.setGlowProperties (glowRadius, glowColour);
    for (auto* child :
         std::initializer_list<juce::Component*> { &nameLabel, &previousButton, &randomButton, &nextButton })
    {
        child->setComponentEffect (&glow);
        addAndMakeVisible (child);
    }

    refreshPresetList();
    stateHolder.parameters.state.addListener (this);
}

PresetsMenu::~PresetsMenu()
{
    stateHolder.parameters.state.removeListener (this);
}

void PresetsMenu::setSharedDataFolder (const juce::File& folder)
{
    sharedDataFolderOverride() = folder;
}

juce::File PresetsMenu::getPresetFolder (bool user) const
{
    const auto& shared = sharedDataFolderOverride();
    const auto base =
        user ? juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
             : (shared != juce::File()
                    ? shared
                    : juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory));
    const auto folder = base.getChildFile (nimbra::identity::vendorFolderName)
                            .getChildFile (productName)
                            .getChildFile ("Presets");
    folder.createDirectory();
    return folder;
}

bool PresetsMenu::addPresetItems (const juce::File& folder, juce::PopupMenu& menu)
{
    const auto files = sortedChildren (folder, juce::File::findFiles, juce::String ("*") + fileExtension);
    const juce::Component::SafePointer<PresetsMenu> safeThis { this };
    for (const auto& file : files)
    {
        presetList.add (file);
        menu.addItem (file.getFileNameWithoutExtension(), true, isCurrent (file),
                      [safeThis, file]
                      {
                          if (safeThis != nullptr)
                              safeThis->loadPreset (file);
                      });
    }
    return !files.isEmpty();
}

juce::PopupMenu PresetsMenu::createFolderMenu (const juce::File& folder)
{
    juce::PopupMenu menu;
    addPresetItems (folder, menu);
    return menu;
}

// Fills presetList in menu order: the factory folder's presets, each category's presets,
// then the user's presets.
juce::PopupMenu PresetsMenu::createPresetMenu (const juce::File& factoryFolder, const juce::File& userFolder)
{
    presetList.clear();
    juce::PopupMenu menu;

    if (factoryFolder.isDirectory())
    {
        if (addPresetItems (factoryFolder, menu))
            menu.addSeparator();
        for (const auto& category : sortedChildren (factoryFolder, juce::File::findDirectories, "*"))
        {
            auto categoryMenu = createFolderMenu (category);
            const auto hasItems = categoryMenu.getNumItems() > 0;
            menu.addSubMenu (category.getFileNameWithoutExtension(), std::move (categoryMenu), hasItems);
        }
    }

    if (userFolder.isDirectory())
    {
        menu.addSeparator();
        auto userMenu = createFolderMenu (userFolder);
        const auto hasItems = userMenu.getNumItems() > 0;
        menu.addSubMenu ("User", std::move (userMenu), hasItems);
    }

    menu.addSeparator();
    const juce::Component::SafePointer<PresetsMenu> safeThis { this };
    menu.addItem ("Save",
                  [safeThis]
                  {
                      if (safeThis != nullptr)
                          safeThis->beginNaming();
                  });
    const auto currentIsUserPreset = currentPresetPath->isNotEmpty() &&
                                     juce::File::isAbsolutePath (*currentPresetPath) &&
                                     juce::File (*currentPresetPath)
                                         .getParentDirectory()
                                         .getFullPathName()
                                         .equalsIgnoreCase (userFolder.getFullPathName());
    menu.addItem ("Delete", currentIsUserPreset, false,
                  [safeThis]
                  {
                      if (safeThis != nullptr)
                          safeThis->confirmDelete();
                  });
    return menu;
}

void PresetsMenu::refreshPresetList()
{
    createPresetMenu (getPresetFolder (false), getPresetFolder (true));
}

void PresetsMenu::mouseDown (const juce::MouseEvent&)
{
    openMenu (createPresetMenu (getPresetFolder (false), getPresetFolder (true)));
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
    if (auto* editor = nameLabel.getCurrentTextEditor())
    {
        editor->grabKeyboardFocus();
        editor->selectAll();
    }
}

void PresetsMenu::saveFromName()
{
    const auto name = nameLabel.getText().retainCharacters (allowedNameCharacters).trim();
    const auto file = getPresetFolder (true).getChildFile (name + fileExtension);
    if (!file.exists())
    {
        savePreset (file);
        return;
    }

    juce::PopupMenu confirmation;
    confirmation.addSectionHeader ("Preset Already Exists: " + name);
    const juce::Component::SafePointer<PresetsMenu> safeThis { this };
    confirmation.addItem ("Overwrite",
                          [safeThis, file]
                          {
                              if (safeThis != nullptr)
                                  safeThis->savePreset (file);
                          });
    confirmation.addItem ("Cancel", [] {});
    openMenu (std::move (confirmation));
}

// If the file cannot be written the reload is skipped and the current preset stays as it was.
void PresetsMenu::savePreset (const juce::File& file)
{
    const auto xml = stateHolder.parameters.copyState().createXml();
    if (xml == nullptr)
        return;

    const auto existed = file.exists();
    file.create();
    if (!xml->writeTo (file))
        return;

    const auto now = juce::Time::getCurrentTime();
    if (!existed)
        file.setCreationTime (now);
    file.setLastModificationTime (now);

    refreshPresetList();
    loadPreset (file);
}

// A file that is not a parameter tree is skipped; the parameters stay as they are.
void PresetsMenu::loadPreset (const juce::File& file)
{
    const auto xml = xml::XmlReader::parseFile (file);
    if (xml == nullptr || !xml->hasTagName (StateIds::parameters.toString()))
        return;

    stateHolder.parameters.state.removeListener (this);
    {
        const juce::ScopedLock lock (stateHolder.treeLock);
        stateHolder.parameters.replaceState (juce::ValueTree::fromXml (*xml));
    }
    stateHolder.parameters.state.addListener (this);

    file.setLastAccessTime (juce::Time::getCurrentTime());
    *currentPresetPath = file.getFullPathName();
    showPresetName (file);
    *presetModified = false;

    if (onPresetLoaded)
        onPresetLoaded();

    // The parameters take the loaded values over the next moments; those changes are not edits.
    markArmed = false;
    startTimer (markArmingDelayMs);
}

void PresetsMenu::showPresetName (const juce::File& file)
{
    nameLabel.setText (file.getFileNameWithoutExtension(), juce::dontSendNotification);
}

void PresetsMenu::timerCallback()
{
    markArmed = true;
    stopTimer();
}

void PresetsMenu::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    if (markArmed && !*presetModified)
    {
        applyModifiedMark();
        *presetModified = true;
    }
}

void PresetsMenu::applyModifiedMark()
{
    nameLabel.setText (nameLabel.getText().removeCharacters (modifiedMark) + modifiedMark,
                       juce::dontSendNotification);
}

bool PresetsMenu::isCurrent (const juce::File& file) const
{
    return samePath (file, *currentPresetPath);
}

int PresetsMenu::indexOfCurrent() const
{
    for (int i = 0; i < presetList.size(); ++i)
        if (isCurrent (presetList.getReference (i)))
            return i;
    return -1;
}

void PresetsMenu::loadPrevious()
{
    if (presetList.isEmpty())
        return;
    const auto index = indexOfCurrent();
    if (index < 0)
        loadPreset (presetList.getFirst());
    else
        loadPreset (presetList[index == 0 ? presetList.size() - 1 : index - 1]);
}

void PresetsMenu::loadNext()
{
    if (presetList.isEmpty())
        return;
    const auto index = indexOfCurrent();
    if (index < 0)
        loadPreset (presetList.getLast());
    else
        loadPreset (presetList[index == presetList.size() - 1 ? 0 : index + 1]);
}

void PresetsMenu::loadRandom()
{
    if (presetList.isEmpty())
        return;
    if (presetList.size() == 1)
    {
        loadPreset (presetList.getFirst());
        return;
    }

    std::mt19937 generator { std::random_device {}() };
    std::uniform_int_distribution<int> pick { 0, presetList.size() - 1 };
    loadPreset (presetList[pick (generator)]);
}

void PresetsMenu::confirmDelete()
{
    juce::PopupMenu confirmation;
    confirmation.addSectionHeader ("Confirm Delete: " +
                                   juce::File (*currentPresetPath).getFileNameWithoutExtension());
    const juce::Component::SafePointer<PresetsMenu> safeThis { this };
    const auto path = *currentPresetPath;
    confirmation.addItem ("Delete",
                          [safeThis, path]
                          {
                              if (safeThis != nullptr)
                                  safeThis->deletePreset (juce::File (path));
                          });
    confirmation.addItem ("Cancel", [] {});
    openMenu (std::move (confirmation));
}

// After the only preset is gone there is nothing to load: the bar shows "Default" again.
void PresetsMenu::deletePreset (const juce::File& file)
{
    if (file == juce::File() || !file.exists())
        return;

    int index = -1;
    for (int i = 0; i < presetList.size(); ++i)
        if (presetList.getReference (i).getFullPathName().equalsIgnoreCase (file.getFullPathName()))
            index = i;
    if (index >= 0)
        presetList.remove (index);

    const auto wasCurrent = isCurrent (file);
    file.deleteFile();
    if (!wasCurrent)
        return;

    if (presetList.isEmpty() || index < 0)
    {
        currentPresetPath->clear();
        *presetModified = false;
        nameLabel.setText (defaultName, juce::dontSendNotification);
        return;
    }
    loadPreset (presetList[juce::jmin (index, presetList.size() - 1)]);
}

void PresetsMenu::setBoundsScaled (juce::Rectangle<int>& bounds, float scale)
{
    if (scale != 0.0f)
    {
        const auto outer = scaleDesignBounds (bounds, scale);
        const auto h = static_cast<double> (outer.getHeight());
        const auto buttonBounds = [h] (int x)
        {
            return juce::Rectangle<int> (x, static_cast<int> (h * buttonY),
                                         static_cast<int> (h * buttonWidth),
                                         static_cast<int> (h * buttonHeight));
        };
        previousButton.setBounds (buttonBounds (static_cast<int> (h * buttonX)));
        randomButton.setBounds (buttonBounds (previousButton.getRight()));
        nextButton.setBounds (buttonBounds (randomButton.getRight()));

        const auto hf = static_cast<float> (outer.getHeight());
        nameLabel.setBounds (
            static_cast<int> (scale * labelLeftDesign + hf), 0,
            static_cast<int> (static_cast<float> (outer.getWidth()) - scale * labelWidthReductionDesign - hf),
            static_cast<int> (hf - scale * labelHeightReductionDesign));
        nameLabel.setFont (juce::FontOptions (scale * labelFontDesign, juce::Font::bold));
        setBounds (outer);
        bounds = getBounds();
        return;
    }

    setBounds (bounds);
    const auto h = static_cast<double> (getHeight());
    const auto pad = static_cast<int> (h * padFraction);
    const auto side = static_cast<int> (h * squareFraction);
    const auto gap = static_cast<int> (padsBetweenButtons * (h * padFraction));
    previousButton.setBounds (pad, pad, side, side);
    randomButton.setBounds (previousButton.getRight() + gap, pad, side, side);
    nextButton.setBounds (randomButton.getRight() + gap, pad, side, side);
    const auto labelX = nextButton.getRight() + pad;
    nameLabel.setBounds (labelX, 0,
                         juce::jmax (0, juce::jmax (0, getWidth() - nextButton.getRight()) - 2 * pad),
                         juce::jmax (0, getHeight()));
    nameLabel.setFont (juce::FontOptions (static_cast<float> (h) * unscaledFontFraction, juce::Font::bold));
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    bounds = getBounds();
}
} // namespace ql::ui
