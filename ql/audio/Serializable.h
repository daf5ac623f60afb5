#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ql
{
// An object that writes its own data into the saved plug-in state, under a child named by id.
class Serializable
{
public:
    explicit Serializable (juce::String identifier)
        : id (std::move (identifier))
    {
    }
    virtual ~Serializable() = default;

    Serializable (const Serializable&) = delete;
    Serializable& operator= (const Serializable&) = delete;

    virtual void serialize (juce::ValueTree& /*child*/) {}
    virtual void deserialize (juce::ValueTree& /*child*/) {}

    const juce::String id;
};
} // namespace ql
