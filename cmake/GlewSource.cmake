# GLEW built as a static library from Debian's source package, for the cross
# builds (Windows, macOS), which have no GLEW of their own. The build scripts
# unpack it into the build folder; it is never part of this repository.
set(ZEL_GLEW_SOURCE_DIR "" CACHE PATH "GLEW's unpacked source tree (src/glew.c, include/GL/glew.h)")
if(NOT EXISTS "${ZEL_GLEW_SOURCE_DIR}/src/glew.c")
    message(FATAL_ERROR "ZEL_GLEW_SOURCE_DIR must name GLEW's unpacked source (apt-get source glew); "
                        "scripts/build-windows.sh and scripts/build-macos.sh fetch it")
endif()
add_library(glew_static STATIC ${ZEL_GLEW_SOURCE_DIR}/src/glew.c)
target_compile_definitions(glew_static PUBLIC GLEW_STATIC)
if(APPLE)
    # macOS has no GLU to include.
    target_compile_definitions(glew_static PUBLIC GLEW_NO_GLU)
endif()
target_include_directories(glew_static SYSTEM PUBLIC ${ZEL_GLEW_SOURCE_DIR}/include)
target_link_libraries(glew_static PUBLIC OpenGL::GL)
add_library(GLEW::GLEW ALIAS glew_static)
