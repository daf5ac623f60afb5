# Where the JUCE 8 tree comes from: NIMBRA_JUCE_DIR, or the one scripts/setup.sh fetched and
# patched. The patched tree's folder carries a hash of scripts/juce-patches, as the script names it.
include_guard(GLOBAL)

set(nimbra_juce_version "8.0.6+ds-2")
file(GLOB nimbra_juce_patches "${CMAKE_SOURCE_DIR}/scripts/juce-patches/*.patch")
set(nimbra_juce_folder "juce-${nimbra_juce_version}")
if(nimbra_juce_patches)
    list(SORT nimbra_juce_patches)
    # The hash of the patches' own hashes, one a line, in name order.
    set(nimbra_juce_patch_hashes "")
    foreach(patch IN LISTS nimbra_juce_patches)
        file(SHA256 "${patch}" hash)
        string(APPEND nimbra_juce_patch_hashes "${hash}\n")
    endforeach()
    string(SHA256 nimbra_juce_patch_key "${nimbra_juce_patch_hashes}")
    string(SUBSTRING "${nimbra_juce_patch_key}" 0 12 nimbra_juce_patch_key)
    string(APPEND nimbra_juce_folder "-${nimbra_juce_patch_key}")
endif()

include(SetupCache)
nimbra_default_to_setup_cache(NIMBRA_JUCE_DIR "${nimbra_juce_folder}")
if(NOT EXISTS "${NIMBRA_JUCE_DIR}/modules/juce_core/juce_core.h")
    message(FATAL_ERROR "No JUCE 8 tree at '${NIMBRA_JUCE_DIR}'. Run scripts/setup.sh, or pass -DNIMBRA_JUCE_DIR=<your JUCE 8 checkout>.")
endif()
message(STATUS "Nimbra: JUCE from ${NIMBRA_JUCE_DIR}")
