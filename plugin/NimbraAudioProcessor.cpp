#include "plugin/NimbraAudioProcessor.h"

#include "editor/NimbraAudioProcessorEditor.h"

#include "parameters/ParameterIds.h"
#include "parameters/ParameterTable.h"
#include "plugin/GrainSeed.h"
#include "plugin/NimbraProductIdentity.h"
#include "plugin/ParameterLayout.h"

namespace
{
// The IDs of the parameters whose table entry has the flag set.
juce::StringArray parametersWhere (bool ParameterTable::Entry::*flag)
{
    juce::StringArray ids;
    for (const auto& entry : ParameterTable::entries)
        if (entry.*flag)
            ids.add (entry.id);
    return ids;
}
} // namespace

NimbraAudioProcessor::NimbraAudioProcessor()
    : ql::AudioProcessor (nimbra::productIdentity(), nimbra::createParameterLayout())
    , tailLength (getValueTreeState())
    , presetLibrary (getValueTreeState(), getTreeLock(), getIdentity())
    , abCompare (*this, parametersWhere (&ParameterTable::Entry::performance))
{
    setParametersAddedLater (parametersWhere (&ParameterTable::Entry::addedLater));
    presetLibrary.setParametersOutsidePresets (parametersWhere (&ParameterTable::Entry::performance));
    presetLibrary.setParametersKeptOnLoad (
        [this] { return isMixLocked() ? juce::StringArray { ParameterIds::dryWet } : juce::StringArray {}; });

    // Read once, as the instance is created; the voices keep the seed through every preparation.
    if (const auto grainSeed = nimbra::grainSeedFromEnvironment())
        seedGenerators (*grainSeed);
}

// LV2 hosts free an instance on a thread of their own. Every member and base goes while the
// message thread waits: the value-tree state's timer there writes into the parameter tree, the
// preset library listens to that tree and the history to the library and the parameters.
// Nothing destroyed here waits for the message thread: the update check's thread and the render
// workers never call on it.
NimbraAudioProcessor::~NimbraAudioProcessor()
{
    holdMessageThreadUntilDestroyed();
}

juce::AudioProcessorEditor* NimbraAudioProcessor::createEditor()
{
    return new NimbraAudioProcessorEditor (*this);
}

double NimbraAudioProcessor::getTailLengthSeconds() const
{
    return tailLength.seconds (sampleRate.load (std::memory_order_relaxed));
}

void NimbraAudioProcessor::prepare (const juce::dsp::ProcessSpec& hostSpec)
{
    sampleRate.store (hostSpec.sampleRate, std::memory_order_relaxed);
    chain.prepare (hostSpec, { getTotalNumInputChannels(), getTotalNumOutputChannels() });
    settingsReader.emplace (getValueTreeState());
    multiThreading.store (
        static_cast<bool> (getSettings().getWithDefault (ParameterIds::multiThreading, true)),
        std::memory_order_relaxed);
}

void NimbraAudioProcessor::process (const ql::ProcessContext& context)
{
    if (!settingsReader.has_value())
        return;

    auto blockSettings = settingsReader->read (context.position, sampleRate.load (std::memory_order_relaxed));
    blockSettings.multiThreading = multiThreading.load (std::memory_order_relaxed);

    if (const auto levels = chain.process (context.mainBlock, blockSettings))
    {
        inputLevel.store (levels->input, std::memory_order_relaxed);
        outputLevel.store (levels->output, std::memory_order_relaxed);
    }
}

void NimbraAudioProcessor::clearDelays() noexcept
{
    chain.requestClear();
}

void NimbraAudioProcessor::seedGenerators (std::uint32_t seed)
{
    chain.seedGenerators (seed);
}

bool NimbraAudioProcessor::isMixLocked()
{
    return static_cast<bool> (getSettings().getWithDefault (ParameterIds::mixLock, false));
}

void NimbraAudioProcessor::setMixLocked (bool shouldLock)
{
    getSettings().set (ParameterIds::mixLock, shouldLock);
}

// The steps of the history lead back to values of the sound the state replaced.
void NimbraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    ql::AudioProcessor::setStateInformation (data, sizeInBytes);
    history.clear();
}
