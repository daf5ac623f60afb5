# Where the JUCE 8 tree comes from: NIMBRA_JUCE_DIR, or the one scripts/setup.sh fetched.
include_guard(GLOBAL)

set(nimbra_juce_version "8.0.6+ds-2")
include(SetupCache)
nimbra_default_to_setup_cache(NIMBRA_JUCE_DIR "juce-${nimbra_juce_version}")
if(NOT EXISTS "${NIMBRA_JUCE_DIR}/modules/juce_core/juce_core.h")
    message(FATAL_ERROR "No JUCE 8 tree at '${NIMBRA_JUCE_DIR}'. Run scripts/setup.sh, or pass -DNIMBRA_JUCE_DIR=<your JUCE 8 checkout>.")
endif()
message(STATUS "Nimbra: JUCE from ${NIMBRA_JUCE_DIR}")
