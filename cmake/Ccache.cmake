# ccache with the clone root as base dir, so that a fresh clone in another folder reuses the
# objects compiled by an earlier one. The launcher is a one-path script because JUCE passes
# the launcher on to the configuration of its juceaide helper.
find_program(NIMBRA_CCACHE ccache)
if(NIMBRA_CCACHE AND NOT WIN32)
    set(launcher "${CMAKE_BINARY_DIR}/ccache-launcher")
    file(CONFIGURE OUTPUT "${launcher}" CONTENT [[#!/bin/sh
CCACHE_BASEDIR="@CMAKE_SOURCE_DIR@" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime exec "@NIMBRA_CCACHE@" "$@"
]] @ONLY)
    file(CHMOD "${launcher}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_C_COMPILER_LAUNCHER "${launcher}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${launcher}")
endif()
