#pragma once

#include "ql/core/ProductIdentity.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <vector>

namespace ql
{
// A product's preset files: ".flavor" files holding its parameter tree, kept in a machine-wide
// factory folder (whose sub-folders are categories) and in a per-user folder. The library lists,
// loads, saves, deletes and steps through them, and keeps the current preset and whether the
// parameters were edited since it was loaded or saved. It draws nothing: the preset bar shows
// it and puts its menus on screen.
//
// Message thread only. Loading replaces the parameter tree under the tree lock the owner's state
// save and restore take too.
class PresetLibrary : private juce::ValueTree::Listener
{
public:
    // What a scan of the two folders found, in menu order.
    struct Category
    {
        juce::String name;
        juce::Array<juce::File> presets;
    };

    struct Catalogue
    {
        bool hasFactoryFolder = false;
        juce::Array<juce::File> factoryPresets;
        std::vector<Category> categories;
        bool hasUserFolder = false;
        juce::Array<juce::File> userPresets;
    };

    // Edits count only while a listener is attached (while the preset bar is shown), so
    // automation played with the editor closed does not mark the preset.
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // A preset is about to give the parameters its values.
        virtual void presetAboutToLoad() {}
        // A preset became current and the parameters took its values.
        virtual void presetLoaded() = 0;
        // The current preset was deleted and none took its place.
        virtual void presetCleared() = 0;
        // The parameters changed for the first time since the last load.
        virtual void presetEdited() = 0;
    };

    // Milliseconds from an arbitrary start; tests pass a clock of their own.
    using Clock = std::function<juce::uint32()>;

    PresetLibrary (juce::AudioProcessorValueTreeState& parameters, juce::CriticalSection& treeLock,
                   const ProductIdentity& identity, Clock clock = &juce::Time::getMillisecondCounter);
    ~PresetLibrary() override;

    PresetLibrary (const PresetLibrary&) = delete;
    PresetLibrary& operator= (const PresetLibrary&) = delete;

    // The factory (machine-wide) or the user preset folder, created with its parents whenever
    // asked for; a folder that cannot be created simply holds no presets.
    juce::File getPresetFolder (bool user) const;

    // Scans both folders afresh; the list the arrows step through follows the catalogue's order:
    // the factory folder's presets, each category's, then the user's.
    Catalogue rescan();
    const juce::Array<juce::File>& getPresetList() const noexcept { return presetList; }

    // The parameter tree a preset file holds, or nothing when the file is not a preset. Values
    // that are not finite numbers are dropped, so those parameters keep their current value.
    static std::optional<juce::ValueTree> readPreset (const juce::File& file);

    // Makes the file the current preset and gives the parameters its values; a parameter the file
    // lacks keeps its value. Returns false, changing nothing, when the file is not a preset.
    bool load (const juce::File& file);

    // Parameters that are played rather than part of a sound: a save leaves them out of the file
    // and a load leaves them as they are, whatever the file holds.
    void setParametersOutsidePresets (const juce::StringArray& parameterIds)
    {
        outsidePresets = parameterIds;
    }

    // The parameters a load leaves as they are at that moment, whatever the file holds; saves
    // still write them.
    void setParametersKeptOnLoad (std::function<juce::StringArray()> parameterIds)
    {
        keptOnLoad = std::move (parameterIds);
    }

    // Writes the parameters to the file (the framework's XML document: declaration, CR LF line
    // ends), then rescans and loads it. Returns false, changing nothing else, when the file
    // cannot be written.
    bool save (const juce::File& file);

    // The user preset a typed name saves to (see safeName).
    juce::File userPresetFileFor (const juce::String& typedName) const;

    // Only digits, ASCII letters, "_", "-" and spaces survive, trimmed at both ends; the name
    // may end up empty, which saves as ".flavor".
    static juce::String safeName (const juce::String& typedName);

    // Deletes the file. When it was the current preset, the one that took its place in the list
    // (or the new last one) is loaded; with none left, there is no current preset.
    void remove (const juce::File& file);

    // Step through the list, wrapping at its ends; without a current preset in the list the left
    // arrow starts from the first and the right arrow from the last. Random may draw the
    // current preset again.
    void loadPrevious();
    void loadNext();
    void loadRandom();

    // Paths compare without regard to case, as the file systems the product ships for do.
    bool isCurrent (const juce::File& file) const;
    const juce::String& getCurrentPresetPath() const noexcept { return currentPresetPath; }
    // The current preset's file name without extension; "Default" without one.
    juce::String getCurrentPresetName() const;
    // Only presets directly in the user folder can be deleted.
    bool canDeleteCurrent() const;
    bool isModified() const noexcept { return presetModified; }

    // The name with every "*" removed and one appended.
    static juce::String withModifiedMark (const juce::String& name);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    static constexpr const char* fileExtension = ".flavor";
    static constexpr const char* defaultName = "Default";
    static constexpr const char* userCategoryName = "User";
    // Changes in this long after a load are the parameters taking the loaded values.
    static constexpr juce::uint32 loadSettleMs = 500;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::Array<juce::File> scanFolder (const juce::File& folder);
    int indexOfCurrent() const;
    // One place back (-1) or on (1), wrapping.
    void step (int direction);
    void clearCurrent();
    void listenToParameters (bool shouldListen);
    bool editsCount() const;

    juce::AudioProcessorValueTreeState& parameters;
    juce::CriticalSection& treeLock;
    const juce::File factoryRoot;
    const juce::File userRoot;
    const Clock clock;

    juce::StringArray outsidePresets;
    std::function<juce::StringArray()> keptOnLoad;
    juce::Array<juce::File> presetList;
    juce::String currentPresetPath;
    bool presetModified = false;
    std::optional<juce::uint32> lastLoadMs;
    juce::ListenerList<Listener> listeners;
};
} // namespace ql
