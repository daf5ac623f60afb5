/*
 * Works out where the plug-in bundle sits when none is named. The candidate beside the running
 * executable comes first, then one for each folder JUCE's VST3 format searches by default, and the
 * first that exists is returned. When none exists, the error lists every path tried, in that
 * order.
 */
#include "PluginBundle.h"

#include "ToolError.h"

#include "NimbraIdentity.h"

#include <juce_audio_processors/juce_audio_processors.h>

juce::String PluginBundle::bundleName()
{
    return juce::String (nimbra::identity::productName) + ".vst3";
}

juce::File PluginBundle::find()
{
    juce::Array<juce::File> candidates {
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (bundleName())
    };
    const auto hostFolders = juce::VST3PluginFormat().getDefaultLocationsToSearch();
    for (int i = 0; i < hostFolders.getNumPaths(); ++i)
        candidates.add (hostFolders[i].getChildFile (bundleName()));

    juce::StringArray looked;
    for (const auto& candidate : candidates)
    {
        if (candidate.exists())
            return candidate;
        looked.add (candidate.getFullPathName());
    }
    throw ToolError { ToolError::badInput, "no " + bundleName() + " found (looked at " +
                                               looked.joinIntoString (", ") + "); name one with --plugin" };
}
