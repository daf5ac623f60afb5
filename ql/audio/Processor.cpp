/*
 * Keeps the state holder's pointer so that destruction unregisters from the very holder that
 * construction registered with.
 */
#include "ql/audio/Processor.h"

#include "ql/audio/AudioProcessorStateHolder.h"

namespace ql
{
Processor::Processor (AudioProcessorStateHolder& holder, juce::String identifier, juce::String displayName)
    : Serializable (std::move (identifier))
    , stateHolder (&holder)
    , name (std::move (displayName))
{
    // The body runs only after id and name are set.
    holder.registerSerializable (*this);
}

Processor::~Processor()
{
    stateHolder->unregisterSerializable (*this);
}
} // namespace ql
