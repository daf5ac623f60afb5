# The fuzzing build (-DNIMBRA_FUZZ=ON, preset "fuzz"): clang's libFuzzer targets for the readers
# of untrusted bytes, under AddressSanitizer and UndefinedBehaviorSanitizer. It compiles only
# juce_core and the XML reader, so a cold build takes a couple of minutes; the plug-in, the
# editor and the other tools are not part of it.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "NIMBRA_FUZZ needs clang (libFuzzer): configure with the 'fuzz' preset")
endif()

set(nimbra_fuzz_sanitizers "address,undefined")
add_compile_options(-fsanitize=${nimbra_fuzz_sanitizers},fuzzer-no-link -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=${nimbra_fuzz_sanitizers})

include(JuceSource)
set(JUCE_MODULES_ONLY ON)
add_subdirectory("${NIMBRA_JUCE_DIR}" juce EXCLUDE_FROM_ALL)

find_package(ZLIB REQUIRED)
add_library(nimbra_juce_core STATIC)
target_link_libraries(nimbra_juce_core
    PRIVATE juce::juce_core
    PUBLIC ZLIB::ZLIB juce::juce_recommended_config_flags)
target_compile_definitions(nimbra_juce_core PUBLIC
    JUCE_USE_CURL=0
    JUCE_STANDALONE_APPLICATION=1
    JUCE_LOG_ASSERTIONS=1)
target_include_directories(nimbra_juce_core SYSTEM INTERFACE $<TARGET_PROPERTY:nimbra_juce_core,INCLUDE_DIRECTORIES>)
target_compile_definitions(nimbra_juce_core INTERFACE $<TARGET_PROPERTY:nimbra_juce_core,COMPILE_DEFINITIONS>)

set(nimbra_xml_framework nimbra_juce_core)
add_subdirectory(ql/xml)

enable_testing()
add_subdirectory(tests/fuzz)
