# The link rule of the macOS cross build (read by CMake after its own Darwin
# rules, through CMAKE_USER_MAKE_RULES_OVERRIDE_CXX). Debian's ld64.lld-16 is
# called directly: Zig's own linker makes no MH_BUNDLE and reads no
# exported-symbols list, and lld-14 drops arm64 unwind entries it cannot read
# from __eh_frame, so the module's first exception would end in std::terminate.
# libc++, libc++abi and compiler-rt are the archives Zig builds for the target:
# their paths come from the link line Zig prints for a small probe.
if(NOT CMAKE_PROJECT_NAME STREQUAL "CMAKE_TRY_COMPILE")
    find_program(ZEL_LD64 NAMES ld64.lld ld64.lld-16 PATHS /usr/lib/llvm-16/bin /usr/bin NAMES_PER_DIR NO_DEFAULT_PATH
                 REQUIRED)
    set(probe_dir "${CMAKE_BINARY_DIR}/zig-link-probe")
    file(WRITE "${probe_dir}/probe.cpp" "#include <string>\nint main() { return static_cast<int>(std::string(\"x\").size()); }\n")
    # Zig prints its link line on standard error when ZIG_VERBOSE_LINK is set.
    set(ENV{ZIG_VERBOSE_LINK} 1)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" "${probe_dir}/probe.cpp" -o "${probe_dir}/probe"
                    WORKING_DIRECTORY "${probe_dir}" RESULT_VARIABLE probe_result
                    OUTPUT_VARIABLE probe_out ERROR_VARIABLE probe_out)
    unset(ENV{ZIG_VERBOSE_LINK})
    if(NOT probe_result EQUAL 0)
        message(FATAL_ERROR "Zig's probe link failed:\n${probe_out}")
    endif()
    foreach(archive compiler_rt c++abi c++)
        string(REPLACE "+" "\\+" pattern "lib${archive}")
        string(REGEX MATCH "[^ \n]*/${pattern}\\.a" path "${probe_out}")
        if(NOT path)
            message(FATAL_ERROR "Zig's link line names no lib${archive}.a:\n${probe_out}")
        endif()
        list(APPEND ZEL_MACOS_RUNTIME "${path}")
    endforeach()
    get_filename_component(zig_dir "${ZEL_ZIG}" DIRECTORY)
    set(ZEL_MACOS_LIBSYSTEM "${zig_dir}/lib/libc/darwin/libSystem.11.tbd")
    list(JOIN ZEL_MACOS_RUNTIME " " runtime)
    # -S -x: no debug map and no local symbols in the shipped binary. The link
    # map tells scripts/check-macos-bundle.py which LSDAs the link kept.
    set(CMAKE_CXX_CREATE_SHARED_MODULE
        "${ZEL_LD64} -arch ${ZEL_MACOS_ARCH} -platform_version macos ${ZEL_MACOS_MIN} ${ZEL_MACOS_MIN} -bundle -dead_strip -adhoc_codesign -S -x -map <OBJECT_DIR>/link.map <LINK_FLAGS> -o <TARGET> <OBJECTS> <LINK_LIBRARIES> ${runtime} ${ZEL_MACOS_LIBSYSTEM}")
    # The link options given as LINKER:... reach ld64.lld as they are.
    set(CMAKE_CXX_LINKER_WRAPPER_FLAG "")
    set(CMAKE_CXX_LINKER_WRAPPER_FLAG_SEP "")
endif()
