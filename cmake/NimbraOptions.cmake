# Build-time configuration of the product. Every value here can be set with -D on the
# command line or in a preset.

option(NIMBRA_BUILD_TESTS "Build the GoogleTest suites" OFF)
option(NIMBRA_BUILD_BENCH "Build the Google Benchmark programs" OFF)
option(NIMBRA_FUZZ "Build only the fuzz targets of the untrusted-input readers (clang, libFuzzer, ASan+UBSan)" OFF)
option(NIMBRA_LOG_ASSERTIONS "Keep JUCE assertions active (and logged) in optimised builds" OFF)

set(NIMBRA_JUCE_DIR "" CACHE PATH "A JUCE 8 source tree; empty means the one scripts/setup.sh fetched")
set(NIMBRA_FONT_DIR "" CACHE PATH "Folder holding Montserrat-Regular.ttf and Montserrat-SemiBold.ttf")

set(NIMBRA_SERVICE_BASE_URL "https://api.quillfenlabs.com" CACHE STRING
    "Base URL of the web service that answers the latest product version")
set(NIMBRA_WEBSITE_URL "https://quillfenlabs.com" CACHE STRING "The maker's web site")
set(NIMBRA_COMMUNITY_URL "https://discord.gg/quillfenlabs" CACHE STRING "Invitation to the maker's community chat")
# LV2 hosts recognise the plug-in, its parameters and saved sessions by this URI, so it is fixed
# for good: it is not derived from the web site's address or the version.
set(NIMBRA_LV2_URI "https://quillfenlabs.com/plugins/nimbra" CACHE STRING
    "The LV2 plug-in URI; it must never change between versions")

# The version query leaves the machine, so it must be encrypted. Plain http is accepted for a
# loopback address only, which is what the test suites use for their local server.
function(nimbra_check_service_url url)
    if(url MATCHES "^https://[^/]+")
        return()
    endif()
    if(url MATCHES "^http://(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost|\\[::1\\])(:[0-9]+)?(/.*)?$")
        return()
    endif()
    message(FATAL_ERROR "NIMBRA_SERVICE_BASE_URL must be an https:// URL (http:// only for a loopback address): '${url}'")
endfunction()
nimbra_check_service_url("${NIMBRA_SERVICE_BASE_URL}")

# JUCE's LV2 client refuses anything but an http(s) URI at compile time; say so at configure time.
# Parameter URIs are this URI followed by ":" and the parameter ID, so it ends in a path segment.
if(NOT NIMBRA_LV2_URI MATCHES "^https?://[^/]+/[^:?#]*[^/:?#]$")
    message(FATAL_ERROR "NIMBRA_LV2_URI must be an http(s) URI ending in a path segment: '${NIMBRA_LV2_URI}'")
endif()
