#pragma once

#include <juce_core/juce_core.h>

namespace ql
{
// What the in-house layer needs to know about the product it serves: its name, the maker's
// folder, its version and the version service's address. The plug-in builds one from its build
// identity and hands it to the processor base, so no part of ql knows which product it is in.
struct ProductIdentity
{
    juce::String productName;
    juce::String makerFolderName;
    juce::String version;
    juce::String serviceBaseUrl;

    // Where machine-wide data (the factory presets) lives; empty means the system's shared
    // application-data folder. Tests point it at a private folder.
    juce::File sharedDataRoot;

    // <per-user application data>/<maker>/<product>; an empty file where the system has no
    // per-user application-data folder.
    juce::File userDataFolder() const;

    // <shared data root>/<maker>/<product>.
    juce::File sharedDataFolder() const;
};
} // namespace ql
