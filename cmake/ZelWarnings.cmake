# Warnings for our own targets only; third-party headers come in as SYSTEM.
function(zel_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${ZEL_WERROR}>:/WX>)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${ZEL_WERROR}>:-Werror>)
    endif()
endfunction()
