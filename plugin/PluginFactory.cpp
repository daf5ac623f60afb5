#include "plugin/NimbraAudioProcessor.h"

// The wrapper's hook for creating an instance; the host owns what it returns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NimbraAudioProcessor();
}
