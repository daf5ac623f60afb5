#pragma once

#include "ql/xml/XmlLimits.h"

#include <juce_core/juce_core.h>

// What every tree a reader accepts must withstand: the conversions the plug-in applies to its
// values, and a save. The framework's writer must write it, and both our reader and the
// framework's must read that text back to the same text: accepted trees are exactly those the
// framework handles, and nothing is lost on the next save. Any breach aborts, which the fuzzer
// reports as a finding.
class AcceptedTreeCheck
{
public:
    static void run (const juce::XmlElement& tree, const ql::xml::XmlLimits& limits);
};
