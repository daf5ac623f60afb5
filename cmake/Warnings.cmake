# Our own code compiles with a strict warning set and warnings as errors; JUCE's sources keep
# their own flags.
function(nimbra_set_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /WX /permissive-)
    else()
        target_compile_options(${target} PRIVATE
            -Wall -Wextra -Wpedantic -Werror
            -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
            -Wconversion -Wsign-conversion -Wdouble-promotion -Wformat=2
            -Wimplicit-fallthrough -Wnull-dereference)
        # GCC's flow analysis sees the sanitizers' instrumentation and reports variables as
        # maybe uninitialised that are not (inside the standard library's regex, for one); GCC's
        # manual advises against making warnings errors in sanitizer builds for that reason.
        if(NIMBRA_SANITIZER AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
        endif()
    endif()
endfunction()

# Keep multiply-adds uncontracted so that every build rounds the same way.
if(MSVC)
    add_compile_options(/fp:precise)
else()
    add_compile_options(-ffp-contract=off)
endif()
