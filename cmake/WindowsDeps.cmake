# The Windows cross build's third-party parts, all from Debian: GLEW built from
# its source package as a static library, the header-only libraries (CLI11,
# nlohmann-json, stb) through a folder of links to theirs, GoogleTest from
# Debian's googletest sources, and Wine to run what is built here.

include(GlewSource)

# Header-only libraries: links to Debian's folders, never /usr/include as a
# whole, whose glibc headers would shadow MinGW's.
set(ZEL_DEBIAN_HEADERS ${CMAKE_BINARY_DIR}/debian-headers)
file(MAKE_DIRECTORY ${ZEL_DEBIAN_HEADERS})
foreach(name CLI nlohmann stb)
    if(NOT EXISTS /usr/include/${name})
        message(FATAL_ERROR "/usr/include/${name} is missing (Debian: libcli11-dev nlohmann-json3-dev libstb-dev)")
    endif()
    file(CREATE_LINK /usr/include/${name} ${ZEL_DEBIAN_HEADERS}/${name} SYMBOLIC)
endforeach()

# find_package(CLI11) and find_package(nlohmann_json) answered from that folder.
set(ZEL_CROSS_PACKAGES ${CMAKE_BINARY_DIR}/cross-packages)
function(zel_header_package name target version)
    file(WRITE ${ZEL_CROSS_PACKAGES}/${name}/${name}Config.cmake
         "if(NOT TARGET ${target})\n"
         "    add_library(${target} INTERFACE IMPORTED)\n"
         "    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${ZEL_DEBIAN_HEADERS}\")\n"
         "endif()\n")
    file(WRITE ${ZEL_CROSS_PACKAGES}/${name}/${name}ConfigVersion.cmake
         "set(PACKAGE_VERSION ${version})\n"
         "if(PACKAGE_FIND_VERSION_MAJOR AND NOT PACKAGE_FIND_VERSION_MAJOR EQUAL ${version})\n"
         "    set(PACKAGE_VERSION_COMPATIBLE FALSE)\n"
         "else()\n"
         "    set(PACKAGE_VERSION_COMPATIBLE TRUE)\n"
         "endif()\n")
    set(${name}_DIR ${ZEL_CROSS_PACKAGES}/${name} CACHE PATH "" FORCE)
endfunction()
zel_header_package(CLI11 CLI11::CLI11 2)
zel_header_package(nlohmann_json nlohmann_json::nlohmann_json 3)

# stb's two image codecs compiled here: Debian ships no MinGW build of libstb.
file(WRITE ${CMAKE_BINARY_DIR}/stb/StbCodecs.c
     "#define STB_IMAGE_IMPLEMENTATION\n#include <stb/stb_image.h>\n"
     "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb/stb_image_write.h>\n")
add_library(zel_stb STATIC ${CMAKE_BINARY_DIR}/stb/StbCodecs.c)
target_include_directories(zel_stb SYSTEM PUBLIC ${ZEL_DEBIAN_HEADERS})

# GoogleTest from Debian's sources, built with this compiler.
if(ZEL_BUILD_TESTS)
    if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
        message(FATAL_ERROR "/usr/src/googletest is missing (Debian: googletest)")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    file(WRITE ${ZEL_CROSS_PACKAGES}/GTest/GTestConfig.cmake "# GoogleTest is built in this tree.\n")
    set(GTest_DIR ${ZEL_CROSS_PACKAGES}/GTest CACHE PATH "" FORCE)
endif()

# What this build makes runs under Wine: one wrapper that gives each run a
# private X display, the Wine prefix inside the build folder, Wine's own
# messages off.
set(ZEL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)

# libgcc, libstdc++ and winpthread inside every binary, so the module and the
# tool need no MinGW DLL beside them.
add_link_options(-static -static-libgcc -static-libstdc++)
