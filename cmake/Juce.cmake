# Brings in JUCE 8 and builds the one static library of JUCE modules that the plug-in, the
# tests and the tools all link, so the framework compiles once per configuration.

include(JuceSource)

add_subdirectory("${NIMBRA_JUCE_DIR}" juce EXCLUDE_FROM_ALL)

add_library(nimbra_juce STATIC)
target_link_libraries(nimbra_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags)

target_compile_definitions(nimbra_juce PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    $<$<BOOL:${NIMBRA_LOG_ASSERTIONS}>:JUCE_LOG_ASSERTIONS=1>)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_libraries(nimbra_juce PRIVATE
        juce::pkgconfig_JUCE_CURL_LINUX_DEPS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# JUCE modules are interface libraries that compile their sources into whoever links them.
# Here they are linked privately, and their headers and definitions are passed on, so that
# consumers see the framework without compiling it again.
target_include_directories(nimbra_juce SYSTEM INTERFACE $<TARGET_PROPERTY:nimbra_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(nimbra_juce INTERFACE $<TARGET_PROPERTY:nimbra_juce,COMPILE_DEFINITIONS>)
set_target_properties(nimbra_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# The plug-in wrapper module would otherwise pull every framework module into the plug-in's
# shared code a second time; point its dependencies at the library above instead.
set_property(TARGET juce_audio_plugin_client PROPERTY INTERFACE_LINK_LIBRARIES nimbra_juce)
