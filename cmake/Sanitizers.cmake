# One switch for the sanitizer builds that run before a concurrency change lands:
# -DNIMBRA_SANITIZER=address|undefined|thread
set(NIMBRA_SANITIZER "" CACHE STRING "Build everything with this sanitizer (address, undefined, thread)")

if(NIMBRA_SANITIZER)
    if(MSVC)
        if(NOT NIMBRA_SANITIZER STREQUAL "address")
            message(FATAL_ERROR "MSVC supports only the address sanitizer")
        endif()
        add_compile_options(/fsanitize=address)
    else()
        add_compile_options(-fsanitize=${NIMBRA_SANITIZER} -fno-omit-frame-pointer)
        add_link_options(-fsanitize=${NIMBRA_SANITIZER})
    endif()
endif()
