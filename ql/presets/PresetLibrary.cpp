/*
 * Keeps the list of preset files, the current preset and its edited mark for one parameter tree.
 * rescan rebuilds presetList from the factory folder, its sorted sub-folders and the user folder.
 * step, loadRandom and remove pick from that list and go through load, which reads via PresetFile
 * and strips the parameters that must keep their values. It then replaces the tree under the
 * shared lock while the tree listener is detached. load resets currentPresetPath and
 * presetModified, save ends in load, and valueTreePropertyChanged sets the mark once per load,
 * ignoring changes in the first loadSettleMs after it.
 */
#include "ql/presets/PresetLibrary.h"

#include "ql/audio/AudioProcessorStateHolder.h"
#include "ql/presets/PresetFile.h"
#include "ql/xml/ExactName.h"

#include <random>

namespace ql
{
namespace
{
    constexpr const char* presetFolderName = "Presets";
    // safeName keeps only these characters: with no "." or path separator left, a typed name
    // cannot add an extension or reach outside the user folder.
    constexpr const char* allowedNameCharacters =
        "1234567890qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM_- ";
    // Appended by withModifiedMark.
    constexpr const char* modifiedMark = "*";

    // Full paths compared ignoring case; used for list lookups and for isCurrent.
    bool samePath (const juce::File& file, const juce::String& path)
    {
        return file.getFullPathName().equalsIgnoreCase (path);
    }

    // A stored path that is not absolute cannot name a file here.
    juce::File fileAt (const juce::String& path)
    {
        // An empty or relative path gives the default File, which compares equal to juce::File()
        // and does not exist as a file.
        return path.isNotEmpty() && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    // Non-recursive; sorted by full path ignoring case, so menu and arrow order follow the names.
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

    // Walks backwards so removing a child never shifts a child not yet visited; every child whose
    // paramId is listed goes, without an undo manager.
    void removeParameters (juce::ValueTree& tree, const juce::StringArray& parameterIds)
    {
        for (int i = tree.getNumChildren(); --i >= 0;)
            if (parameterIds.contains (tree.getChild (i).getProperty (StateIds::paramId).toString()))
                tree.removeChild (i, nullptr);
    }

    // The framework turns the text into a float when it hands the value to the parameter; a value
    // that is no finite number there would reach the audio path as one.
    void dropNonFiniteValues (juce::ValueTree& tree)
    {
        // Backwards for the same reason; children of other types, or without a value property, are
        // kept.
        for (int i = tree.getNumChildren(); --i >= 0;)
        {
            const auto child = tree.getChild (i);
            if (child.hasType (StateIds::param) && child.hasProperty (StateIds::paramValue) &&
                !std::isfinite (static_cast<float> (child.getProperty (StateIds::paramValue))))
                tree.removeChild (i, nullptr);
        }
    }
} // namespace

// Only the roots are kept; the preset folders are resolved and created on each getPresetFolder
// call.
PresetLibrary::PresetLibrary (juce::AudioProcessorValueTreeState& parameterTree, juce::CriticalSection& lock,
                              const ProductIdentity& identity, Clock clockToUse)
    : parameters (parameterTree)
    , treeLock (lock)
    , factoryRoot (identity.sharedDataFolder())
    , userRoot (identity.userDataFolder())
    , clock (std::move (clockToUse))
{
}

PresetLibrary::~PresetLibrary()
{
    // Detaches from the tree so it cannot call back into this object once it is gone.
    listenToParameters (false);
}

juce::File PresetLibrary::getPresetFolder (bool user) const
{
    const auto& root = user ? userRoot : factoryRoot;
    // A product without that root has no folder; callers treat the default File as absent.
    if (root == juce::File())
        return {};

    const auto folder = root.getChildFile (presetFolderName);
    // Its result is ignored: if the folder cannot be made, rescan finds isDirectory false and
    // lists nothing there.
    folder.createDirectory();
    return folder;
}

juce::Array<juce::File> PresetLibrary::scanFolder (const juce::File& folder)
{
    // Appends, so presetList follows the order of the scanFolder calls in rescan.
    const auto files = sortedChildren (folder, juce::File::findFiles, juce::String ("*") + fileExtension);
    presetList.addArray (files);
    return files;
}

PresetLibrary::Catalogue PresetLibrary::rescan()
{
    // Cleared first, so the list holds only what this scan finds. Category folders are not
    // searched below their first level.
    presetList.clear();
    Catalogue catalogue;

    const auto factoryFolder = getPresetFolder (false);
    catalogue.hasFactoryFolder = factoryFolder.isDirectory();
    if (catalogue.hasFactoryFolder)
    {
        catalogue.factoryPresets = scanFolder (factoryFolder);
        // A category is named after its folder without extension: a folder "Bass.v2" lists as
        // "Bass".
        for (const auto& folder : sortedChildren (factoryFolder, juce::File::findDirectories, "*"))
            catalogue.categories.push_back ({ folder.getFileNameWithoutExtension(), scanFolder (folder) });
    }

    // Sub-folders of the user folder are not looked into.
    const auto userFolder = getPresetFolder (true);
    catalogue.hasUserFolder = userFolder.isDirectory();
    if (catalogue.hasUserFolder)
        catalogue.userPresets = scanFolder (userFolder);

    return catalogue;
}

std::optional<juce::ValueTree> PresetLibrary::readPreset (const juce::File& file)
{
    const auto xml = PresetFile::parse (file);
    // No document, or a root tag other than the parameters tag, means the file is not a preset.
    if (xml == nullptr || !xml::ExactName::matches (*xml, StateIds::parameters.toString()))
        return std::nullopt;

    auto tree = juce::ValueTree::fromXml (*xml);
    dropNonFiniteValues (tree);
    return tree;
}

bool PresetLibrary::load (const juce::File& file)
{
    auto tree = readPreset (file);
    if (!tree.has_value())
        return false;

    // Replacing the whole tree would set the parameters the file lacks to their defaults.
    removeParameters (*tree, outsidePresets);
    if (keptOnLoad)
        removeParameters (*tree, keptOnLoad());
    AudioProcessorStateHolder::addMissingParameterElements (*tree, parameters);

    // Sent before any value changes.
    listeners.call ([] (Listener& l) { l.presetAboutToLoad(); });

    // Replacing the tree writes every loaded value into it: none of that is an edit.
    const auto wasListening = !listeners.isEmpty();
    listenToParameters (false);
    {
        // Held only around the replacement, the step the owner's state save and restore also lock
        // for.
        const juce::ScopedLock lock (treeLock);
        parameters.replaceState (*tree);
    }
    listenToParameters (wasListening);

    file.setLastAccessTime (juce::Time::getCurrentTime());
    // The full path is stored, so isCurrent and the list lookups compare it with full paths.
    currentPresetPath = file.getFullPathName();
    presetModified = false;
    listeners.call ([] (Listener& l) { l.presetLoaded(); });

    // The parameters keep taking the loaded values over the next moments.
    lastLoadMs = clock();
    return true;
}

bool PresetLibrary::save (const juce::File& file)
{
    std::unique_ptr<juce::XmlElement> xml;
    {
        // The copy and its XML are made under the lock. The file is written after it is released.
        const juce::ScopedLock lock (treeLock);
        auto tree = parameters.copyState();
        removeParameters (tree, outsidePresets);
        xml = tree.createXml();
    }
    if (xml == nullptr)
        return false;

    // Taken before create, so the creation time is set only on a file this call made.
    const auto existed = file.exists();
    file.create();
    if (!xml->writeTo (file))
        return false;

    const auto now = juce::Time::getCurrentTime();
    if (!existed)
        file.setCreationTime (now);
    file.setLastModificationTime (now);

    // Rescans first so the saved file is in presetList when load makes it current. Save's result
    // is load's: false when the written file does not read back as a preset.
    rescan();
    return load (file);
}

juce::String PresetLibrary::safeName (const juce::String& typedName)
{
    // Example: "  My/Preset.v2 " keeps "  MyPresetv2 ", which trims to "MyPresetv2".
    return typedName.retainCharacters (allowedNameCharacters).trim();
}

juce::File PresetLibrary::userPresetFileFor (const juce::String& typedName) const
{
    const auto folder = getPresetFolder (true);
    if (folder == juce::File())
        return {};
    return folder.getChildFile (safeName (typedName) + fileExtension);
}

void PresetLibrary::remove (const juce::File& file)
{
    // A default or missing file changes nothing, not even the list.
    if (file == juce::File() || !file.exists())
        return;

    int index = -1;
    // The loop does not stop, so with several matching entries the last one is taken.
    for (int i = 0; i < presetList.size(); ++i)
        if (samePath (presetList.getReference (i), file.getFullPathName()))
            index = i;
    if (index >= 0)
        presetList.remove (index);

    // Checked before the delete. The entry that followed the removed one now sits at index.
    const auto wasCurrent = isCurrent (file);
    file.deleteFile();
    if (!wasCurrent)
        return;

    // With 3 entries and the last (index 2) removed, the size is 2 and jmin (2, 1) loads the new
    // last one. When the file was not listed, none remain, or the load fails, nothing is current.
    if (index < 0 || presetList.isEmpty() || !load (presetList[juce::jmin (index, presetList.size() - 1)]))
        clearCurrent();
}

void PresetLibrary::clearCurrent()
{
    // With the path empty, getCurrentPresetName gives the default name.
    currentPresetPath.clear();
    presetModified = false;
    listeners.call ([] (Listener& l) { l.presetCleared(); });
}

int PresetLibrary::indexOfCurrent() const
{
    for (int i = 0; i < presetList.size(); ++i)
        if (isCurrent (presetList.getReference (i)))
            return i;
    return -1;
}

void PresetLibrary::loadPrevious()
{
    step (-1);
}

void PresetLibrary::loadNext()
{
    step (1);
}

void PresetLibrary::step (int direction)
{
    if (presetList.isEmpty())
        return;

    const auto size = presetList.size();
    // First matching entry, or -1 when the current preset is not listed.
    const auto index = indexOfCurrent();
    if (index < 0)
        load (direction < 0 ? presetList.getFirst() : presetList.getLast());
    else
        load (presetList[(index + direction + size) % size]);
}

void PresetLibrary::loadRandom()
{
    if (presetList.isEmpty())
        return;
    // A single preset is loaded without drawing.
    if (presetList.size() == 1)
    {
        load (presetList.getFirst());
        return;
    }

    // Seeded afresh on each call.
    std::mt19937 generator { std::random_device {}() };
    std::uniform_int_distribution<int> pick { 0, presetList.size() - 1 };
    load (presetList[pick (generator)]);
}

bool PresetLibrary::isCurrent (const juce::File& file) const
{
    return samePath (file, currentPresetPath);
}

juce::String PresetLibrary::getCurrentPresetName() const
{
    const auto current = fileAt (currentPresetPath);
    // A current preset whose file no longer exists shows the default name.
    return current.existsAsFile() ? current.getFileNameWithoutExtension() : juce::String (defaultName);
}

bool PresetLibrary::canDeleteCurrent() const
{
    const auto current = fileAt (currentPresetPath);
    // Asking for the folder creates it. Only a direct parent match counts, so factory presets and
    // files in sub-folders cannot be deleted.
    const auto userFolder = getPresetFolder (true);
    return current != juce::File() && userFolder != juce::File() &&
           current.getParentDirectory().getFullPathName().equalsIgnoreCase (userFolder.getFullPathName());
}

juce::String PresetLibrary::withModifiedMark (const juce::String& name)
{
    // "Lead" becomes "Lead*" and "A*B" becomes "AB*", so the mark is never doubled.
    return name.removeCharacters (modifiedMark) + modifiedMark;
}

void PresetLibrary::addListener (Listener* listener)
{
    listeners.add (listener);
    // Edits start to count once any listener is attached.
    listenToParameters (true);
}

void PresetLibrary::removeListener (Listener* listener)
{
    listeners.remove (listener);
    // The tree is released only when the last listener goes.
    listenToParameters (!listeners.isEmpty());
}

void PresetLibrary::listenToParameters (bool shouldListen)
{
    if (shouldListen)
        parameters.state.addListener (this);
    else
        parameters.state.removeListener (this);
}

bool PresetLibrary::editsCount() const
{
    // Before any load every change counts. The unsigned difference survives the counter wrapping:
    // a load at 4294967000 and a change at 300 differ by 596, which counts.
    return !lastLoadMs.has_value() || clock() - *lastLoadMs >= loadSettleMs;
}

void PresetLibrary::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // Only the first counted change after a load notifies; save ends in load, which clears the
    // mark again.
    if (presetModified || !editsCount())
        return;

    presetModified = true;
    listeners.call ([] (Listener& l) { l.presetEdited(); });
}
} // namespace ql
