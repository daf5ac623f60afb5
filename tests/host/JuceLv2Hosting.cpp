// The framework's audio-processors module, compiled with LV2 hosting: see tests/CMakeLists.txt.
#undef JUCE_PLUGINHOST_LV2
#define JUCE_PLUGINHOST_LV2 1
#include <juce_audio_processors/juce_audio_processors.cpp>
