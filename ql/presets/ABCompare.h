#pragma once

#include "ql/audio/AudioProcessorStateHolder.h"
#include "ql/audio/Serializable.h"
#include "ql/presets/StoredParameterSet.h"

#include <atomic>
#include <vector>

namespace ql
{
// Two complete sets of the parameters, A and B, to compare: the live parameters are the current
// set, and the other one waits here. Switching stores the live values as the current set and
// gives the parameters the other set's values, without touching anything else of the
// processor (the sound already playing goes on). Parameters that are played rather than part of a
// sound are in neither set and stay as they are.
//
// Both sets are saved with the plug-in: the current one as the live parameters, the other in
// the state's "Serialized" section, under this object's id. A reader that does not know it passes
// over it; a stored part that is not a valid set (hostile or cut short) is ignored, and the
// restored parameters become set A with a copy of them as B, as for a state without it.
//
// Threads: switching and copying run on the message thread; the state calls wherever the host
// makes them. All of them take the state holder's tree lock.
class ABCompare : public Serializable
{
public:
    enum class Slot
    {
        a,
        b
    };

    ABCompare (AudioProcessorStateHolder& holder, const juce::StringArray& parametersOutsideSets);
    ~ABCompare() override;

    Slot getCurrent() const noexcept { return current.load (std::memory_order_relaxed); }

    // The other set becomes the current one.
    void switchSets();
    // The other set becomes a copy of the current one.
    void copyToOther();

    void serialize (juce::ValueTree& child) override;
    void deserialize (juce::ValueTree& child) override;

    static constexpr const char* serialisedId = "ABCompare";

private:
    std::vector<StoredParameterSet::Value> liveValues() const;
    std::vector<juce::RangedAudioParameter*> parametersInSets() const;
    bool restoreOther (const juce::ValueTree& child);

    AudioProcessorStateHolder& holder;
    const juce::StringArray outsideSets;
    std::vector<StoredParameterSet::Value> other;
    // Written under the tree lock, read by the editor without it. Relaxed: a value of its own.
    std::atomic<Slot> current { Slot::a };
};
} // namespace ql
