#pragma once

#include "ql/xml/XmlLimits.h"

#include <juce_core/juce_core.h>

#include <memory>

// Reads the bytes of a saved state the command line hands the tool, which came from outside:
// the plug-in's own state blob, or a host's saved state around it (what JUCE's VST3 host saves,
// and what --save-state writes). Every document goes through the hardened XML reader within
// its limits. It needs juce_core and ql/xml/ only, so the state fuzz target runs it as it is.
class SavedStateReader
{
public:
    struct Reading
    {
        // The plug-in's "State" element with its "Parameters", when a Nimbra instance could
        // restore it; otherwise null, and the problem, worded to follow the file's name.
        std::unique_ptr<juce::XmlElement> state;
        // The state came inside a host's saved state.
        bool wrappedByHost = false;
        juce::String problem;
    };

    static Reading read (const void* data, std::size_t numBytes);

    // Empty when every parameter that has a value has a finite number for it (a parameter
    // without one takes its default, as the plug-in restores it); otherwise the problem.
    static juce::String problemWithValues (const juce::XmlElement& parameters);

    // The plug-in's state holds elements and attributes only; a host's state holds the plug-in's
    // blob as encoded text.
    static constexpr ql::xml::XmlLimits pluginStateLimits {};
    // What JUCE's VST3 host wraps the plug-in's state in: its own element, and the blob as
    // encoded text in a child.
    static inline const juce::String hostStateTag { "VST3PluginState" };
    static inline const juce::String componentTag { "IComponent" };
    static constexpr ql::xml::XmlLimits hostStateLimits { .allowText = true };
};
