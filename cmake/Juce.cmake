# Brings in JUCE 8 and builds the framework into two static libraries, so that every module
# compiles once per configuration: nimbra_juce_dsp (core, audio basics and formats, DSP), all
# the grain engine needs, and nimbra_juce (everything else: GUI, plug-in hosting and wrapping,
# devices), which the plug-in, the editor, the tests and the tools link on top of it.

include(JuceSource)

# JUCE configures and builds juceaide in a folder of its own, tied to the tree it was configured
# from: after a switch to another JUCE tree (a newly patched copy, say) that folder starts afresh.
set(nimbra_juceaide_cache "${CMAKE_BINARY_DIR}/juce/tools/CMakeCache.txt")
if(EXISTS "${nimbra_juceaide_cache}")
    file(STRINGS "${nimbra_juceaide_cache}" juceaide_home REGEX "^CMAKE_HOME_DIRECTORY:INTERNAL=")
    string(REPLACE "CMAKE_HOME_DIRECTORY:INTERNAL=" "" juceaide_home "${juceaide_home}")
    file(REAL_PATH "${NIMBRA_JUCE_DIR}" juce_home)
    if(NOT juceaide_home STREQUAL juce_home)
        message(STATUS "Nimbra: JUCE tree changed, configuring juceaide afresh")
        file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce/tools")
    endif()
endif()

add_subdirectory("${NIMBRA_JUCE_DIR}" juce EXCLUDE_FROM_ALL)

# JUCE modules are interface libraries that compile their sources into whoever links them.
# Each library below links its modules privately and passes on their headers and definitions,
# so that consumers see the framework without compiling it again.
function(nimbra_export_juce_usage target)
    target_include_directories(${target} SYSTEM INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

add_library(nimbra_juce_dsp STATIC)
target_link_libraries(nimbra_juce_dsp
    PRIVATE
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags)

# The module settings hold for both libraries: they are compiled as one framework.
target_compile_definitions(nimbra_juce_dsp PUBLIC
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
    # juce::URL lives in the core module.
    target_link_libraries(nimbra_juce_dsp PRIVATE juce::pkgconfig_JUCE_CURL_LINUX_DEPS)
endif()
nimbra_export_juce_usage(nimbra_juce_dsp)

# The other modules reach core, audio basics and formats through nimbra_juce_dsp instead of
# compiling them a second time.
foreach(module IN ITEMS juce_events juce_audio_processors juce_audio_devices juce_audio_utils)
    get_target_property(dependencies ${module} INTERFACE_LINK_LIBRARIES)
    list(TRANSFORM dependencies REPLACE "^(juce::)?(juce_core|juce_audio_basics|juce_audio_formats|juce_dsp)$" "nimbra_juce_dsp")
    list(REMOVE_DUPLICATES dependencies)
    set_property(TARGET ${module} PROPERTY INTERFACE_LINK_LIBRARIES "${dependencies}")
endforeach()

add_library(nimbra_juce STATIC)
target_link_libraries(nimbra_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_gui_extra
    PUBLIC
        nimbra_juce_dsp
        juce::juce_recommended_config_flags)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_libraries(nimbra_juce PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
nimbra_export_juce_usage(nimbra_juce)

# The plug-in wrapper module would otherwise pull every framework module into the plug-in's
# shared code a second time; point its dependencies at the library above instead.
set_property(TARGET juce_audio_plugin_client PROPERTY INTERFACE_LINK_LIBRARIES nimbra_juce)
