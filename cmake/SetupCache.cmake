# The folders scripts/setup.sh fills: a variable left empty on the command line is taken from the
# environment variable of the same name, and failing that from the script's cache
# (NIMBRA_CACHE_DIR, else $XDG_CACHE_HOME/nimbra, else ~/.cache/nimbra), as the script decides.
include_guard(GLOBAL)

function(nimbra_default_to_setup_cache variable subfolder)
    if(${variable})
        return()
    endif()
    if(NOT "$ENV{${variable}}" STREQUAL "")
        set(${variable} "$ENV{${variable}}" PARENT_SCOPE)
        return()
    endif()

    if(NOT "$ENV{NIMBRA_CACHE_DIR}" STREQUAL "")
        set(cache "$ENV{NIMBRA_CACHE_DIR}")
    elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
        set(cache "$ENV{XDG_CACHE_HOME}/nimbra")
    else()
        set(cache "$ENV{HOME}/.cache/nimbra")
    endif()
    set(${variable} "${cache}/${subfolder}" PARENT_SCOPE)
endfunction()
