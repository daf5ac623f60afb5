/*
 * Keeps the waiting A/B set as real-unit values and swaps it with the live parameters under the
 * holder's tree lock. A set covers every ranged parameter not named outside, in processor order.
 * Restoring checks the stored part completely before replacing anything.
 */
#include "ql/presets/ABCompare.h"

namespace ql
{
namespace
{
    const juce::Identifier currentProperty { "current" };
    // Saved slot labels; nameOf maps a to index 0 and the other slot to index 1.
    const juce::String slotNames[] { "A", "B" };

    const juce::String& nameOf (ABCompare::Slot slot)
    {
        return slotNames[slot == ABCompare::Slot::a ? 0 : 1];
    }
} // namespace

ABCompare::ABCompare (AudioProcessorStateHolder& stateHolder, const juce::StringArray& parametersOutsideSets)
    : Serializable (serialisedId)
    , holder (stateHolder)
    , outsideSets (parametersOutsideSets)
    , other (liveValues())
{
    holder.registerSerializable (*this);
}

ABCompare::~ABCompare()
{
    holder.unregisterSerializable (*this);
}

std::vector<juce::RangedAudioParameter*> ABCompare::parametersInSets() const
{
    std::vector<juce::RangedAudioParameter*> inSets;
    // Parameters that are not ranged are left out of the sets too.
    for (auto* parameter : holder.getValueTreeState().processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && !outsideSets.contains (ranged->getParameterID()))
            inSets.push_back (ranged);
    return inSets;
}

std::vector<StoredParameterSet::Value> ABCompare::liveValues() const
{
    std::vector<StoredParameterSet::Value> values;
    for (const auto* parameter : parametersInSets())
        values.push_back (
            { parameter->getParameterID(), parameter->convertFrom0to1 (parameter->getValue()) });
    return values;
}

void ABCompare::switchSets()
{
    const juce::ScopedLock lock (holder.getTreeLock());
    // The live values become the waiting set before any parameter changes, so the old current set
    // survives.
    auto waiting = std::exchange (other, liveValues());
    for (const auto& [parameterId, value] : waiting)
        if (auto* parameter = holder.getValueTreeState().getParameter (parameterId))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    current.store (getCurrent() == Slot::a ? Slot::b : Slot::a, std::memory_order_relaxed);
}

void ABCompare::copyToOther()
{
    const juce::ScopedLock lock (holder.getTreeLock());
    other = liveValues();
}

void ABCompare::serialize (juce::ValueTree& child)
{
    const juce::ScopedLock lock (holder.getTreeLock());
    child.setProperty (currentProperty, nameOf (getCurrent()), nullptr);
    child.appendChild (
        juce::ValueTree::fromXml (*StoredParameterSet::write (other, StateIds::parameters.toString())),
        nullptr);
}

// Called after the live parameters were restored.
void ABCompare::deserialize (juce::ValueTree& child)
{
    const juce::ScopedLock lock (holder.getTreeLock());
    if (!restoreOther (child))
    {
        current.store (Slot::a, std::memory_order_relaxed);
        other = liveValues();
    }
}

// A stored set must give every parameter of the sets a value; parameters it names that this
// processor does not have are passed over.
bool ABCompare::restoreOther (const juce::ValueTree& child)
{
    const auto slot = child.getProperty (currentProperty).toString();
    const auto storedSet = child.getChildWithName (StateIds::parameters);
    // A label other than exactly A or B, or no stored set, rejects the part.
    if ((slot != nameOf (Slot::a) && slot != nameOf (Slot::b)) || !storedSet.isValid())
        return false;
    const auto xml = storedSet.createXml();
    const auto stored = xml != nullptr ? StoredParameterSet::read (*xml) : std::nullopt;
    if (!stored.has_value())
        return false;

    std::vector<StoredParameterSet::Value> restored;
    for (const auto* parameter : parametersInSets())
    {
        const auto found = std::find_if (stored->begin(), stored->end(),
                                         [parameter] (const auto& value)
                                         { return value.id == parameter->getParameterID(); });
        // One parameter missing from the stored set rejects it all, leaving other and current
        // untouched.
        if (found == stored->end())
            return false;
        const auto& range = parameter->getNormalisableRange();
        // Stored values outside the range are clamped: 150 on a 0 to 100 range becomes 100.
        restored.push_back ({ found->id, juce::jlimit (range.start, range.end, found->value) });
    }
    // other and current change only once every parameter has passed.
    other = std::move (restored);
    current.store (slot == nameOf (Slot::a) ? Slot::a : Slot::b, std::memory_order_relaxed);
    return true;
}
} // namespace ql
