// The LV2 libraries (lilv, serd, sord, sratom) the framework bundles for its LV2 host: see
// tests/CMakeLists.txt.
#undef JUCE_PLUGINHOST_LV2
#define JUCE_PLUGINHOST_LV2 1
#include <juce_audio_processors/juce_audio_processors_lv2_libs.cpp>
